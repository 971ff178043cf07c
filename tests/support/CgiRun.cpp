/*
 * Runs the server program as a CGI child process with a given environment and standard input, then
 * splits what it printed into status, headers and body. RunCgi feeds standard input from a string
 * through a pipe, and RunCgiWithStdinFile feeds it from an opened file; both go through
 * RunProcess. RunProcess polls the child's output pipe and its input pipe together, so a large
 * request and a large answer cannot block each other, and it kills the child at a deadline.
 * PostSoap builds the environment for a SOAP POST. Every CgiResult accessor splits the output at
 * the first "\r\n\r\n".
 */
#include "tests/support/CgiRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "tests/support/TestEnv.h"

namespace glossix::test {

std::string CgiResult::Head() const {
  size_t end = output.find("\r\n\r\n");
  // The substring keeps the last header line's "\r\n", so Header's loop finds each line's end the
  // same way. It returns "" when there is no blank line.
  return end == std::string::npos ? "" : output.substr(0, end + 2);
}

std::string CgiResult::Body() const {
  size_t end = output.find("\r\n\r\n");
  // Without a separator, the whole output counts as body.
  return end == std::string::npos ? output : output.substr(end + 4);
}

// Matches "Name: " exactly, case included, at the start of a line, and returns the first match. A
// missing header gives "".
std::string CgiResult::Header(const std::string& name) const {
  std::string head = Head();
  std::string key = name + ": ";
  for (size_t at = 0; at < head.size();) {
    size_t eol = head.find("\r\n", at);
    if (eol == std::string::npos) eol = head.size();
    std::string line = head.substr(at, eol - at);
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
    at = eol + 2;
  }
  return "";
}

std::string CgiResult::Status() const {
  if (output.rfind("Status: ", 0) != 0) return "";
  // For example, "Status: 403 Forbidden\r\n..." gives "403 Forbidden". The 8 is the length of
  // "Status: ".
  return output.substr(8, output.find("\r\n") - 8);
}

namespace {

// Starts `binary` with exactly `env`; standard input is `stdinFd` when it is
// 0 or more, else a pipe fed with `input`. Collects standard output until
// the program closes it, killing it after `timeoutSeconds`.
CgiResult RunProcess(const CgiEnv& env, const std::string& binary, int stdinFd, const std::string& input,
                     int timeoutSeconds) {
  // in stays {-1,-1} when stdinFd is given. O_CLOEXEC keeps the child from inheriting the pipe
  // ends; the copies dup2 makes at 0, 1 and 2 do not keep that flag.
  int in[2] = {-1, -1}, out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  if (stdinFd < 0 && pipe2(in, O_CLOEXEC) != 0) return {};
  std::vector<std::string> envStrings;
  // envp points into envStrings, which lives until return and so outlives execve.
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  // Standard error goes to a memory file, read once the program has ended.
  const int err = memfd_create("glossix-cgi-stderr", MFD_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(stdinFd >= 0 ? stdinFd : in[0], 0);
    dup2(out[1], 1);
    if (err >= 0) dup2(err, 2);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    execve(binary.c_str(), argv, envp.data());
    // If execve fails, the child ends with 127, which appears as exitStatus 127.
    _exit(127);
  }
  close(out[1]);
  // When the child quits before reading all its input, write returns an error and closes the pipe
  // instead of the signal ending the test process.
  signal(SIGPIPE, SIG_IGN);
  bool inOpen = stdinFd < 0;
  if (inOpen) {
    close(in[0]);
    // The write end is non-blocking, so a write never blocks and poll decides when to write again.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    // With empty input, stdin is closed at once so the child reads end of file.
    if (input.empty()) {
      close(in[1]);
      inOpen = false;
    }
  }

  CgiResult result;
  size_t written = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buf[65536];
  for (;;) {
    // A descriptor of -1 is ignored by poll, which drops the input slot once it is closed.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {inOpen ? in[1] : -1, POLLOUT, 0}};
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now()).count());
    // At the deadline the child is killed. waitpid then reaps it, and exitStatus becomes 128+9.
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, left) < 0) break;
    // POLLERR and POLLHUP also lead to a write, whose failure closes the pipe, so a dead reader
    // cannot keep poll waking forever.
    if (inOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == input.size()) {
        close(in[1]);
        inOpen = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(out[0], buf, sizeof buf);
      // Reading 0 bytes means the child closed standard output, which ends collection.
      if (n <= 0) break;
      result.output.append(buf, static_cast<size_t>(n));
    }
  }
  if (inOpen) close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports 128 plus the signal number, in the way a shell reports it.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (err >= 0) {
    for (off_t at = 0;;) {
      // pread reads from explicit offsets, because the child's writes left the shared file offset
      // at the end.
      ssize_t n = pread(err, buf, sizeof buf, at);
      if (n <= 0) break;
      result.errors.append(buf, static_cast<size_t>(n));
      at += n;
    }
    close(err);
  }
  return result;
}

}  // namespace

CgiResult RunCgi(const CgiEnv& env, const std::string& input, const std::string& binary,
                 int timeoutSeconds) {
  return RunProcess(env, binary, -1, input, timeoutSeconds);
}

CgiResult RunCgiWithStdinFile(const CgiEnv& env, const std::string& stdinPath, const std::string& binary,
                              int timeoutSeconds) {
  // The child gets this descriptor as standard input through dup2, and the parent closes its own
  // copy once the run is over.
  int in = open(stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return {};
  CgiResult result = RunProcess(env, binary, in, "", timeoutSeconds);
  close(in);
  return result;
}

CgiResult PostSoap(const std::string& body, const std::string& soapAction, const std::string& path,
                   const CgiEnv& extra) {
  CgiEnv env = {
      {"REQUEST_METHOD", "POST"},
      {"SERVER_PROTOCOL", "HTTP/1.1"},
      {"PATH_INFO", path},
      {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"},
      {"HTTP_HOST", "127.0.0.1:8080"},
      {"SERVER_PORT", "8080"},
      {"CONTENT_TYPE", "text/xml"},
      {"CONTENT_LENGTH", std::to_string(body.size())},
      {"HTTP_SOAPACTION", soapAction},
  };
  // Settings of the test environment's embedded database, when it has one.
  std::string settings = EnvDir() + "/glossix.conf";
  // GLOSSIX_SETTINGS is set only when the file is readable. extra is applied afterwards, so a test
  // can override or empty it.
  if (access(settings.c_str(), R_OK) == 0) env["GLOSSIX_SETTINGS"] = settings;
  for (const auto& [k, v] : extra) env[k] = v;
  return RunCgi(env, body);
}

}  // namespace glossix::test
