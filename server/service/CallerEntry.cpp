/*
 * Formats operation log lines about callers, each starting with the call time in UTC to the
 * second.
 */
#include "server/service/CallerEntry.h"

#include <ctime>

namespace glossix::service {
namespace {

std::string UtcTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  // gmtime_r is the POSIX reentrant form of gmtime; to_time_t drops any fraction of a second.
  gmtime_r(&seconds, &parts);
  char text[32];
  // The formatted time is 20 characters, well within the 32-byte buffer.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

std::string CallerLine(const CallerIdentity& caller, std::chrono::system_clock::time_point when) {
  return UtcTime(when) + " user " + caller.user + " from " + caller.address;
}

std::string RefusalLine(std::string_view operation, const CallerIdentity& caller,
                        std::chrono::system_clock::time_point when) {
  return UtcTime(when) + " refused " + std::string(operation) + " to " +
         (caller.user.empty() ? std::string("anonymous") : caller.user) + " from " + caller.address;
}

}  // namespace glossix::service
