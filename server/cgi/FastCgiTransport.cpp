#include "server/cgi/FastCgiTransport.h"

#include <fcgiapp.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "server/web/EngineRecovery.h"
#include "server/web/RequestHandler.h"

namespace glossix::web {
namespace {

enum class Wait { kReady, kStop, kFailed };

// Waits until `fd` (the listening socket, or a connection that the web server
// keeps open for its next request) has something to read, or a stop signal
// arrived on `stopSignals`.
Wait WaitForRequest(int fd, int stopSignals) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopSignals, POLLIN, 0}};
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Wait::kFailed;
    if (fds[1].revents != 0) return Wait::kStop;
    if (fds[0].revents != 0) return Wait::kReady;
  }
}

void HandleFastCgiRequest(FCGX_Request& request, RequestLimits limits) {
  FCGX_Stream* in = request.in;
  FCGX_Stream* out = request.out;
  ByteReader reader = [in](char* buffer, size_t n) -> size_t {
    int got = FCGX_GetStr(buffer, static_cast<int>(std::min<size_t>(n, INT_MAX)), in);
    return got > 0 ? static_cast<size_t>(got) : 0;
  };
  // A web server that went away is not reported, as on standard output.
  ByteWriter writer = [out](const char* data, size_t n) {
    while (n > 0) {
      int piece = static_cast<int>(std::min<size_t>(n, INT_MAX));
      if (FCGX_PutStr(data, piece, out) != piece) return;
      data += piece;
      n -= static_cast<size_t>(piece);
    }
  };
  HandleWebRequest(CgiEnvironment::FromEntries(request.envp), std::move(reader), std::move(writer), limits);
}

}  // namespace

bool StandardInputIsFastCgiListener() {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  return getpeername(STDIN_FILENO, reinterpret_cast<sockaddr*>(&peer), &length) != 0 && errno == ENOTCONN;
}

int ServeFastCgi(RequestLimits limits) {
  if (FCGX_Init() != 0) return 1;
  // The stop signals are blocked in every thread (the database client's
  // start later and inherit it) and read from a descriptor, so no handler
  // ever runs: the client's own handlers would shut it down from another
  // thread under a running call, and after any handler has run here the
  // embedded engine no longer detaches (isc_detach_database spins).
  sigset_t stopSet;
  sigemptyset(&stopSet);
  sigaddset(&stopSet, SIGTERM);
  sigaddset(&stopSet, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &stopSet, nullptr) != 0) return 1;
  int stopSignals = signalfd(-1, &stopSet, SFD_CLOEXEC | SFD_NONBLOCK);
  if (stopSignals < 0) return 1;
  // The wait happens in poll; accept itself must not block when another
  // worker on the same socket took the connection first.
  int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0) fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);

  FCGX_Request request;
  if (FCGX_InitRequest(&request, STDIN_FILENO, 0) != 0) return 1;
  int status = 0;
  for (;;) {
    Wait wait = WaitForRequest(request.ipcFd >= 0 ? request.ipcFd : STDIN_FILENO, stopSignals);
    if (wait != Wait::kReady) {
      status = wait == Wait::kStop ? 0 : 1;
      break;
    }
    int accepted = FCGX_Accept_r(&request);
    if (accepted < 0) {
      if (accepted == -EAGAIN || accepted == -EWOULDBLOCK || accepted == -EINTR) continue;
      status = 1;
      break;
    }
    try {
      HandleFastCgiRequest(request, limits);
    } catch (...) {
      // The handler answers its own errors; what is left (no memory for the
      // environment) costs this request only.
    }
    FCGX_Finish_r(&request);
    if (ProcessEndsForRecovery()) break;
  }
  FCGX_Free(&request, 1);
  return status;
}

}  // namespace glossix::web
