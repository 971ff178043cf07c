#include "server/service/ServerErrorLog.h"

#include <unistd.h>

namespace glossix::service {

void ReportToErrorLog(const std::string& message) noexcept {
  try {
    const std::string line = "glossixServer: " + message + "\n";
    // One write, so lines of processes that share the error log stay whole.
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  } catch (...) {
  }
}

}  // namespace glossix::service
