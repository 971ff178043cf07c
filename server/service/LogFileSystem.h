// The file operations that the operation log uses, behind one small table so
// that a test can put faults in that a real file system gives only rarely (a
// full disk, a short write), as LevelDB's Env does. The default instance calls
// the system; each operation answers like the system call of its name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace glossix::service {

class LogFileSystem {
 public:
  virtual ~LogFileSystem() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int Fstat(int fd, struct stat* info);
  virtual int Lstat(const char* path, struct stat* info);
  // flock(2); the log only asks with LOCK_NB.
  virtual int Flock(int fd, int operation);
  virtual ssize_t Write(int fd, const void* data, size_t n);
  virtual int Ftruncate(int fd, off_t length);
  virtual int Close(int fd);

  // The instance that calls the system.
  static LogFileSystem& Default();
};

}  // namespace glossix::service
