#include "server/service/OperationLog.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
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

// The log file that this process has open: one at a time (a process writes
// one log). Opened again when the path, the file operations or the process
// change, or when the path no longer names the open file (renamed, removed).
class OpenLog {
 public:
  OpenLog() {
    // A child would share the open file, and with it the lock: it opens its own.
    pthread_atfork(nullptr, nullptr, [] { Instance().ForgetInChild(); });
  }
  static OpenLog& Instance() {
    static OpenLog log;
    return log;
  }

  // The descriptor for `path`, opened or checked as needed.
  int Descriptor(const std::string& path, LogFileSystem& files) {
    if (fd_ >= 0 && (path != path_ || &files != files_ || !StillNamed())) Close();
    if (fd_ < 0) Open(path, files);
    return fd_;
  }

  // After a failed entry the next one starts from the path again.
  void Close() {
    if (fd_ >= 0) files_->Close(fd_);
    fd_ = -1;
  }

 private:
  void Open(const std::string& path, LogFileSystem& files) {
    // O_NONBLOCK: a FIFO without a reader fails here (ENXIO) instead of waiting for one.
    const int fd = files.Open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0640);
    if (fd < 0) {
      const int error = errno;
      throw CannotCreate(path, error == ENXIO ? kNotRegular : std::strerror(error));
    }
    struct stat info;
    if (files.Fstat(fd, &info) != 0) {
      const int error = errno;
      files.Close(fd);
      throw CannotCreate(path, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
      files.Close(fd);
      throw CannotCreate(path, kNotRegular);
    }
    fd_ = fd;
    files_ = &files;
    path_ = path;
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }

  bool StillNamed() const {
    struct stat info;
    return files_->Lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
  }

  void ForgetInChild() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  LogFileSystem* files_ = nullptr;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Holds the lock for the time of one entry.
class EntryLock {
 public:
  EntryLock(LogFileSystem& files, int fd, bool locked) : files_(files), fd_(fd), locked_(locked) {}
  ~EntryLock() {
    if (locked_) files_.Flock(fd_, LOCK_UN);
  }
  EntryLock(const EntryLock&) = delete;
  EntryLock& operator=(const EntryLock&) = delete;

 private:
  LogFileSystem& files_;
  int fd_;
  bool locked_;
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
  static std::mutex oneEntryAtATime;
  std::lock_guard<std::mutex> guard(oneEntryAtATime);
  OpenLog& log = OpenLog::Instance();
  const int fd = log.Descriptor(path, files);
  const bool locked = LockLog(files, fd, path, lockTimeout);
  EntryLock lock(files, fd, locked);

  const std::string entry = message + "\r\n";
  size_t written = 0;
  while (written < entry.size()) {
    ssize_t n = files.Write(fd, entry.data() + written, entry.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      // Under the lock nothing followed our part of the entry, so the file
      // ends with it; without the lock another entry may follow: leave it be.
      struct stat info;
      if (locked && written > 0 && files.Fstat(fd, &info) == 0) {
        files.Ftruncate(fd, info.st_size - static_cast<off_t>(written));
      }
      log.Close();
      throw Exception("Cannot write file \"" + FullPath(path) + "\". " + std::strerror(error));
    }
    written += static_cast<size_t>(n);
  }
}

}  // namespace glossix::service
