/*
 * Runs a program as a child process and collects its standard output and standard error separately
 * while feeding it standard input. ChildEnvironment builds the child's environment from the test's
 * own, with options applied. RunCommand then forks and execs with pipes, or with a pseudo terminal
 * for standard error. A single poll loop writes input and drains both outputs until both reach end
 * of file or the deadline passes. The child is then reaped and its status is turned into one
 * number.
 */
#include "tests/support/CommandRun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace glossix::test {

namespace {

// Later duplicates of a name in environ overwrite earlier ones, and entries without '=' are
// dropped. Unsetting runs before setting, so a name in both lists ends up set. The result comes
// back sorted by name.
std::vector<std::string> ChildEnvironment(const CommandOptions& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const std::string& name : options.unsetEnv) env.erase(name);
  for (const auto& [name, value] : options.setEnv) env[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

CommandResult RunCommand(const std::string& binary, const std::vector<std::string>& args,
                         const CommandOptions& options) {
  CommandResult result;
  int in[2], out[2], err[2] = {-1, -1};
  // A failure here returns exitStatus -1, the "did not start" value.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return result;
  if (options.errIsTerminal) {
    if (openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0) return result;
    // openpty gives descriptors without close-on-exec; without it the child would keep a second
    // copy of the terminal past exec, and the parent's read would not end when the child writes
    // its last byte.
    fcntl(err[0], F_SETFD, FD_CLOEXEC);
    fcntl(err[1], F_SETFD, FD_CLOEXEC);
  } else if (pipe2(err, O_CLOEXEC) != 0) {
    return result;
  }

  std::vector<std::string> envStrings = ChildEnvironment(options);
  std::vector<char*> envp;
  // envp and argv point into envStrings and argStrings, which must stay alive until execve.
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {binary};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execve(binary.c_str(), argv.data(), envp.data());
    // _exit skips the test process's exit handlers in the forked copy; the parent sees status 127
    // when exec failed.
    _exit(127);
  }
  // The parent drops the child's ends so that the read ends report end of file (or EIO for the
  // terminal) once the child exits.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // With SIGPIPE ignored, writing to a child that closed its input fails with an error instead of
  // killing the test.
  signal(SIGPIPE, SIG_IGN);
  // Non-blocking writes let a large input alternate with reading, so neither side stalls on a full
  // pipe.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  bool inOpen = true;
  if (options.input.empty()) {
    close(in[1]);
    inOpen = false;
  }

  size_t written = 0;
  bool outOpen = true, errOpen = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  char buf[65536];
  while (outOpen || errOpen) {
    // A descriptor of -1 is ignored by poll, which drops streams that have ended.
    pollfd fds[3] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0},
                     {inOpen ? in[1] : -1, POLLOUT, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // A killed child is still reaped below and reports 128 + 9 = 137.
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 3, static_cast<int>(left.count())) < 0) break;
    // POLLERR or POLLHUP make the write fail, and a failed write stops further input.
    if (inOpen && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in[1], options.input.data() + written, options.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == options.input.size()) {
        close(in[1]);
        inOpen = false;
      }
    }
    for (int s = 0; s < 2; ++s) {
      if (!(fds[s].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[s].fd, buf, sizeof buf);
      // A pseudo terminal reports EIO, not end of file, once the program is gone.
      if (n <= 0) {
        (s == 0 ? outOpen : errOpen) = false;
        continue;
      }
      (s == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
    }
  }
  if (inOpen) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Example: exit(3) gives 3; death by SIGSEGV (11) gives 139.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace glossix::test
