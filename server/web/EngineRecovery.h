// The recovery window of the embedded database engine. A process ended by its
// request deadline may have been stuck inside the engine on a lock of the
// lock folder's shared memory; every process that attaches maps that memory
// and waits on the same lock, so while requests keep coming the stuck
// memory is never released. The deadline therefore leaves a marker file in
// the lock folder, and for a window after the marker's time the calls that
// would attach are refused (503) instead: the stuck processes drain at their
// deadlines and the first attach after the window rebuilds the lock table.
#pragma once

#include <string>

namespace glossix::web {

// The window of one lock folder; every process that uses the folder (CGI
// processes and FastCGI workers alike) looks at the same marker.
struct EngineRecovery {
  std::string marker;           // the marker's path; empty: no window (a database on a server)
  long long windowSeconds = 0;  // 0: no window
  // True when this process has loaded the database client, and so may map
  // the engine's shared memory; nullptr: never.
  bool (*engineLoaded)() = nullptr;

  bool Enabled() const { return !marker.empty() && windowSeconds > 0; }
};

// The marker's path in the lock folder `lockFolder`.
std::string RecoveryMarkerIn(const std::string& lockFolder);

// Marks the part of a request that may call the database engine (a SOAP
// call, the status check, a worker's last detach). Only a deadline that
// fires inside it opens the window: one that fires while a request is still
// being received or answered says nothing of the engine, and a client that
// sends its body too slowly must not shut the service for everyone.
class DatabaseWork {
 public:
  DatabaseWork();
  ~DatabaseWork();
  DatabaseWork(const DatabaseWork&) = delete;
  DatabaseWork& operator=(const DatabaseWork&) = delete;
  // Whether this process is inside such a part now (any thread may ask).
  static bool Underway() noexcept;
};

// Opens the window now, unless one is open already (the processes it waits
// for were stuck before it started), and writes its start line to standard
// error. Runs on the deadline thread while the request's thread may be stuck
// anywhere: it makes system calls only, allocates nothing and never fails.
void StartRecoveryWindow(const EngineRecovery& recovery) noexcept;

// The whole seconds left of the window open now (rounded up), 0 when none is
// open: one stat when there is no marker. The first caller after a window
// has passed removes its marker, and only that one (a window started since
// stays), and writes the end line to standard error.
long long RecoverySecondsLeft(const EngineRecovery& recovery);

// A call refused in the window by a process that has loaded the engine asks
// the process to end after its answer (a FastCGI worker ends, without
// touching the engine again, so that its mapping of the shared memory goes
// too); true from then on.
void AskProcessToEndForRecovery();
bool ProcessEndsForRecovery();

}  // namespace glossix::web
