#include "server/web/EngineRecovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace glossix::web {
namespace {

constexpr long long kNanosPerSecond = 1000000000LL;

std::atomic<bool> endForRecovery{false};
std::atomic<int> databaseWork{0};

long long Nanos(const timespec& t) { return t.tv_sec * kNanosPerSecond + t.tv_nsec; }

long long NowNanos() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanos(now);
}

// The window's nanoseconds left at `now` for a marker written at `since`;
// 0 when it has passed. A marker from the future (the clock was set back)
// counts as passed, so that it cannot hold the window for longer.
long long NanosLeft(const EngineRecovery& recovery, long long since, long long now) {
  const long long age = now - since;
  const long long window = recovery.windowSeconds * kNanosPerSecond;
  return age >= 0 && age < window ? window - age : 0;
}

long long RoundedUpSeconds(long long nanos) { return (nanos + kNanosPerSecond - 1) / kNanosPerSecond; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && Nanos(a.st_mtim) == Nanos(b.st_mtim);
}

void WriteLine(const char* text, int length) {
  if (length <= 0) return;
  ssize_t ignored = write(STDERR_FILENO, text, static_cast<size_t>(length));
  (void)ignored;
}

}  // namespace

std::string RecoveryMarkerIn(const std::string& lockFolder) {
  return lockFolder + (lockFolder.ends_with('/') ? "" : "/") + "glossix-engine-recovery";
}

void StartRecoveryWindow(const EngineRecovery& recovery) noexcept {
  if (!recovery.Enabled()) return;
  const char* marker = recovery.marker.c_str();
  struct stat seen {};
  if (stat(marker, &seen) == 0 && NanosLeft(recovery, Nanos(seen.st_mtim), NowNanos()) > 0) return;
  // Written under a name of this process's own and renamed: a process that
  // looks sees the old marker or the whole new one, never a part.
  char temporary[4096];
  const int length = std::snprintf(temporary, sizeof temporary, "%s.%ld", marker, static_cast<long>(getpid()));
  if (length <= 0 || length >= static_cast<int>(sizeof temporary)) return;
  const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  char pid[32];
  const int pidLength = std::snprintf(pid, sizeof pid, "%ld\n", static_cast<long>(getpid()));
  ssize_t ignored = write(fd, pid, static_cast<size_t>(pidLength));
  (void)ignored;
  close(fd);
  if (rename(temporary, marker) != 0) {
    unlink(temporary);
    return;
  }
  char line[4200];
  WriteLine(line, std::snprintf(line, sizeof line,
                                "glossixServer: engine recovery window of %lld s started; calls that use the "
                                "database are refused until it ends (%s)\n",
                                recovery.windowSeconds, marker));
}

long long RecoverySecondsLeft(const EngineRecovery& recovery) {
  if (!recovery.Enabled()) return 0;
  const std::string& marker = recovery.marker;
  struct stat seen {};
  if (stat(marker.c_str(), &seen) != 0) return 0;
  const long long now = NowNanos();
  if (long long left = NanosLeft(recovery, Nanos(seen.st_mtim), now)) return RoundedUpSeconds(left);
  // The window has passed. Whoever renames the marker away first ends it;
  // the others find it gone.
  const std::string claimed = marker + ".ended." + std::to_string(getpid());
  if (rename(marker.c_str(), claimed.c_str()) != 0) return 0;
  struct stat taken {};
  const bool same = stat(claimed.c_str(), &taken) == 0 && SameFile(seen, taken);
  if (!same) {
    // A new window started between the look and the rename: it goes back,
    // unless a newer one is there already (link never replaces a file).
    if (link(claimed.c_str(), marker.c_str()) != 0) {
      // EEXIST: the newer marker stays; anything else: the window is lost.
    }
    unlink(claimed.c_str());
    return RoundedUpSeconds(NanosLeft(recovery, Nanos(taken.st_mtim), now));
  }
  unlink(claimed.c_str());
  const std::string line =
      "glossixServer: engine recovery window ended; calls use the database again (" + marker + ")\n";
  WriteLine(line.data(), static_cast<int>(line.size()));
  return 0;
}

DatabaseWork::DatabaseWork() { ++databaseWork; }
DatabaseWork::~DatabaseWork() { --databaseWork; }
bool DatabaseWork::Underway() noexcept { return databaseWork.load() > 0; }

void AskProcessToEndForRecovery() { endForRecovery = true; }

bool ProcessEndsForRecovery() { return endForRecovery; }

}  // namespace glossix::web
