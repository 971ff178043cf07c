#include "server/service/OperationLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "contract/Errors.h"

namespace glossix::service {
namespace {

std::string FullPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.string();
}

// Closes the descriptor (and with it the lock) on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void AppendLogEntry(const std::string& path, const std::string& message) {
  FileDescriptor file(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640));
  if (file.get() < 0) {
    throw Exception("Cannot create file \"" + FullPath(path) + "\". " + std::strerror(errno));
  }
  // Other processes append their entries under the same lock: wait for it.
  while (flock(file.get(), LOCK_EX) != 0) {
    if (errno != EINTR) break;  // no lock support: O_APPEND still keeps the entry whole
  }
  std::string entry = message + "\r\n";
  size_t written = 0;
  while (written < entry.size()) {
    ssize_t n = write(file.get(), entry.data() + written, entry.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Exception("Cannot write file \"" + FullPath(path) + "\". " + std::strerror(errno));
    written += static_cast<size_t>(n);
  }
}

}  // namespace glossix::service
