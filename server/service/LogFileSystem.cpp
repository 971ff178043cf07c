/*
 * Default file operations: each forwards its arguments to the system call of its name and returns
 * that call's result unchanged, with errno left as the call set it.
 */
#include "server/service/LogFileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace glossix::service {

int LogFileSystem::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int LogFileSystem::Fstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int LogFileSystem::Lstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int LogFileSystem::Flock(int fd, int operation) { return ::flock(fd, operation); }
ssize_t LogFileSystem::Write(int fd, const void* data, size_t n) { return ::write(fd, data, n); }
int LogFileSystem::Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int LogFileSystem::Close(int fd) { return ::close(fd); }

LogFileSystem& LogFileSystem::Default() {
  // Built once, on first use, and shared by every caller of Default.
  static LogFileSystem system;
  return system;
}

}  // namespace glossix::service
