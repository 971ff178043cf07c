#include "server/service/OperationLog.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "contract/Errors.h"

namespace glossix::service {
namespace {

constexpr const char* kNotRegular = "Not a regular file";

std::string FullPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.string();
}

Exception CannotCreate(const std::string& path, const std::string& reason) {
  return Exception("Cannot create file \"" + FullPath(path) + "\". " + reason);
}

// Closes the descriptor (and with it the lock) on every way out.
class LogDescriptor {
 public:
  LogDescriptor(LogFileSystem& files, int fd) : files_(files), fd_(fd) {}
  ~LogDescriptor() {
    if (fd_ >= 0) files_.Close(fd_);
  }
  LogDescriptor(const LogDescriptor&) = delete;
  LogDescriptor& operator=(const LogDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  LogFileSystem& files_;
  int fd_;
};

// Takes the exclusive lock, polling until `timeout` has passed. Answers false
// when the file system has no locks (O_APPEND still places the entry at the
// end); raises the open error once the time is up.
bool LockLog(LogFileSystem& files, int fd, const std::string& path, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (files.Flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) throw CannotCreate(path, std::strerror(EWOULDBLOCK));
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{50});
  }
}

}  // namespace

void AppendLogEntry(const std::string& path, const std::string& message, std::chrono::milliseconds lockTimeout,
                    LogFileSystem& files) {
  // O_NONBLOCK: a FIFO without a reader fails here (ENXIO) instead of waiting for one.
  LogDescriptor file(files, files.Open(path.c_str(),
                                       O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0640));
  if (file.get() < 0) {
    const int error = errno;
    throw CannotCreate(path, error == ENXIO ? kNotRegular : std::strerror(error));
  }
  struct stat info;
  if (files.Fstat(file.get(), &info) != 0) throw CannotCreate(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw CannotCreate(path, kNotRegular);

  const bool locked = LockLog(files, file.get(), path, lockTimeout);
  // Under the lock no other entry is added, so this is where ours begins.
  if (files.Fstat(file.get(), &info) != 0) throw CannotCreate(path, std::strerror(errno));
  const off_t before = info.st_size;

  const std::string entry = message + "\r\n";
  size_t written = 0;
  while (written < entry.size()) {
    ssize_t n = files.Write(file.get(), entry.data() + written, entry.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // Without the lock another entry may follow ours already: leave the file be.
      if (locked) files.Ftruncate(file.get(), before);
      throw Exception("Cannot write file \"" + FullPath(path) + "\". " + std::strerror(error));
    }
    written += static_cast<size_t>(n);
  }
}

}  // namespace glossix::service
