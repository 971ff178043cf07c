// The real glossixServer as a FastCGI worker, started the way lighttpd starts
// it (a listening Unix socket as standard input), and a FastCGI client that
// talks to it over that socket one request at a time. Nothing but the worker
// and the socket: no web server in between.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/CgiRun.h"

namespace glossix::test {

// What a worker answered to one request.
struct FastCgiAnswer {
  bool complete = false;   // an end-of-request record arrived
  int appStatus = -1;      // the application status of that record
  CgiResult result;        // the standard output bytes (exitStatus unused)
  std::string errors;      // the standard error bytes
};

// One request on its own connection, sent in steps so that a test can stop
// half-way: Begin sends the begin record and the parameters, SendBody the
// body, Finish the end of the body, collects the answer and closes.
class FastCgiExchange {
 public:
  explicit FastCgiExchange(const std::string& socketPath);
  ~FastCgiExchange();
  FastCgiExchange(const FastCgiExchange&) = delete;
  FastCgiExchange& operator=(const FastCgiExchange&) = delete;

  bool Connected() const { return fd_ >= 0; }
  void Begin(const CgiEnv& params);
  void SendBody(const std::string& bytes);
  FastCgiAnswer Finish(int timeoutSeconds = 30);

 private:
  void Record(unsigned char type, const std::string& content);
  int fd_ = -1;
};

class FastCgiWorker {
 public:
  // Starts `binary` with `env` as its process environment and a socket in `dir`.
  FastCgiWorker(const CgiEnv& env, const std::string& dir, const std::string& binary = GLOSSIX_SERVER_BIN);
  // Kills the worker when it still runs.
  ~FastCgiWorker();
  FastCgiWorker(const FastCgiWorker&) = delete;
  FastCgiWorker& operator=(const FastCgiWorker&) = delete;

  pid_t Pid() const { return pid_; }
  const std::string& SocketPath() const { return socketPath_; }
  // One whole request: the parameters, the body, the answer.
  FastCgiAnswer Request(const CgiEnv& params, const std::string& body = "", int timeoutSeconds = 30);
  // Whether the process still runs.
  bool Running();
  // Sends `signal` and waits for the end: the exit code, 128 + the signal
  // that ended it, or -1 when it still runs after `timeoutSeconds`.
  int Stop(int signal, int timeoutSeconds = 10);
  // The resident set size in kB (VmRSS), -1 when unknown.
  long ResidentKb() const;

 private:
  std::string socketPath_;
  pid_t pid_ = -1;
  int exitStatus_ = -1;
};

}  // namespace glossix::test
