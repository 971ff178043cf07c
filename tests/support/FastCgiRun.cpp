/*
 * Implements both sides of a FastCGI test. FastCgiWorker binds a Unix socket at dir/worker.sock
 * and forks the binary with the listening socket as standard input and /dev/null as its output.
 * Each Request opens its own FastCgiExchange, which connects in its constructor. Begin sends the
 * begin record and parameters, SendBody sends the body, and Finish ends the body, parses records
 * until end-of-request, EOF or the deadline, and closes the connection. These calls must run in
 * that order. Running reaps the child without blocking and caches its exit status, which Stop and
 * the destructor reuse.
 */
#include "tests/support/FastCgiRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace glossix::test {
namespace {

// FastCGI record type codes.
constexpr unsigned char kBeginRequest = 1, kEndRequest = 3, kParams = 4, kStdin = 5, kStdout = 6,
                        kStderr = 7;
// Every record uses request id 1, since each connection carries exactly one request.
constexpr int kRequestId = 1;

// FastCGI name-value lengths take one byte below 128 and otherwise four big-endian bytes with the
// top bit set; 300 becomes 0x80 0x00 0x01 0x2C.
void AppendLength(std::string& out, size_t n) {
  if (n < 128) {
    out += static_cast<char>(n);
  } else {
    out += static_cast<char>(0x80 | ((n >> 24) & 0x7f));
    out += static_cast<char>((n >> 16) & 0xff);
    out += static_cast<char>((n >> 8) & 0xff);
    out += static_cast<char>(n & 0xff);
  }
}

// Loops over partial writes and retries on EINTR; a zero or failed write returns false.
bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t put = write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed address keeps a terminating zero, so a path longer than sun_path allows is cut
  // short.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

}  // namespace

FastCgiExchange::FastCgiExchange(const std::string& socketPath) {
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = Address(socketPath);
  // On any failure fd_ stays -1, which Connected reports.
  if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

FastCgiExchange::~FastCgiExchange() {
  if (fd_ >= 0) close(fd_);
}

void FastCgiExchange::Record(unsigned char type, const std::string& content) {
  // A record carries at most 65535 bytes; an empty one ends its stream.
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(content.size() - at, 65535);
    // The header holds version 1, the type, request id bytes 0 and 1, a big-endian length, no
    // padding and a reserved byte. For 70000 bytes the loop sends 65535 and then 4465.
    char header[8] = {1, static_cast<char>(type), 0, kRequestId, static_cast<char>(n >> 8),
                      static_cast<char>(n & 0xff), 0, 0};
    WriteAll(fd_, header, sizeof header);
    WriteAll(fd_, content.data() + at, n);
    at += n;
  } while (at < content.size());
}

void FastCgiExchange::Begin(const CgiEnv& params) {
  // A worker that closes early then makes writes fail instead of killing the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  Record(kBeginRequest, std::string("\0\1\0\0\0\0\0\0", 8));  // responder, connection not kept
  std::string pairs;
  for (const auto& [name, value] : params) {
    AppendLength(pairs, name.size());
    AppendLength(pairs, value.size());
    pairs += name;
    pairs += value;
  }
  // With no parameters the non-empty record is skipped, because an empty one would already end the
  // stream.
  if (!pairs.empty()) Record(kParams, pairs);
  Record(kParams, "");
}

void FastCgiExchange::SendBody(const std::string& bytes) {
  // An empty body sends nothing here, since an empty stdin record would end the body; Finish sends
  // that end.
  if (!bytes.empty()) Record(kStdin, bytes);
}

FastCgiAnswer FastCgiExchange::Finish(int timeoutSeconds) {
  Record(kStdin, "");
  FastCgiAnswer answer;
  std::string buffer;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char chunk[65536];
  while (fd_ >= 0 && !answer.complete) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) break;
    pollfd pfd{fd_, POLLIN, 0};
    // A poll timeout or failure just loops back to the deadline check.
    if (poll(&pfd, 1, left) <= 0) continue;
    ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
    // Takes every whole record off the front of the buffer.
    while (buffer.size() >= 8) {
      const unsigned char* h = reinterpret_cast<const unsigned char*>(buffer.data());
      size_t length = (h[4] << 8) | h[5];
      // The total counts the padding byte count from h[6], which is skipped along with the record.
      size_t total = 8 + length + h[6];
      if (buffer.size() < total) break;
      std::string content = buffer.substr(8, length);
      if (h[1] == kStdout) answer.result.output += content;
      if (h[1] == kStderr) answer.errors += content;
      // The end-request content starts with the application status as four big-endian bytes; other
      // record types are dropped.
      if (h[1] == kEndRequest && content.size() >= 4) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(content.data());
        answer.appStatus = (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
        answer.complete = true;
      }
      buffer.erase(0, total);
    }
  }
  // Closed as a web server closes it: the worker waits for that before it
  // takes its next request.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return answer;
}

FastCgiWorker::FastCgiWorker(const CgiEnv& env, const std::string& dir, const std::string& binary)
    : socketPath_(dir + "/worker.sock") {
  // A socket file left from a previous run would make bind fail.
  unlink(socketPath_.c_str());
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = Address(socketPath_);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0) {
    if (listener >= 0) close(listener);
    // pid_ stays -1, so Running is false and Request fails to connect.
    return;
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The worker takes the listening socket as standard input.
    dup2(listener, 0);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    execve(binary.c_str(), argv, envp.data());
    _exit(127);
  }
  // The parent's copy is no longer needed; connections queue on the child's socket, up to the
  // backlog of 64.
  close(listener);
}

FastCgiWorker::~FastCgiWorker() {
  if (Running()) Stop(SIGKILL);
  unlink(socketPath_.c_str());
}

FastCgiAnswer FastCgiWorker::Request(const CgiEnv& params, const std::string& body, int timeoutSeconds) {
  FastCgiExchange exchange(socketPath_);
  // An unreachable worker gives a default answer with complete false.
  if (!exchange.Connected()) return {};
  exchange.Begin(params);
  exchange.SendBody(body);
  return exchange.Finish(timeoutSeconds);
}

bool FastCgiWorker::Running() {
  // A child can be reaped only once, so a cached exitStatus_ is final.
  if (pid_ <= 0 || exitStatus_ >= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int FastCgiWorker::Stop(int signal, int timeoutSeconds) {
  if (!Running()) return exitStatus_;
  kill(pid_, signal);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (Running()) {
    // Gives -1 while the process still runs, checking every 20 ms.
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return exitStatus_;
}

long FastCgiWorker::ResidentKb() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // stol skips the spaces after "VmRSS:" and stops before " kB". A missing /proc entry, such as
    // one for pid -1, gives -1.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace glossix::test
