// The deadline of one request. A request that is still running when it
// passes ends its process at once: a line on standard error, nothing more to
// the client, _exit. A call stuck inside the database engine (on a lock that
// a killed process left held) cannot be interrupted any other way, and a
// process that ends lets the engine rebuild its lock table once no process
// holds it. A timer thread, not a signal, so it meets no other SIGALRM user;
// the thread is started once per process and kept, so a FastCGI worker arms
// it for every request without starting a thread each time. With the
// embedded engine, the deadline opens the engine's recovery window before the
// process ends (EngineRecovery).
#pragma once

#include "server/web/EngineRecovery.h"

namespace glossix::web {

// Exit status of a process ended by its request deadline (as timeout(1) uses).
constexpr int kDeadlineExitStatus = 124;

// One at a time in a process: the deadline of the request being answered.
class RequestDeadline {
 public:
  // Arms the deadline `seconds` from now; 0 or less arms nothing. When it
  // passes, `recovery` (when given; it must outlive the object) has its
  // window opened.
  explicit RequestDeadline(long long seconds, const EngineRecovery* recovery = nullptr);
  // Disarms it: the request ended in time.
  ~RequestDeadline();
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;

 private:
  bool armed_ = false;
};

}  // namespace glossix::web
