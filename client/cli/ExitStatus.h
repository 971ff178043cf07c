// Exit statuses of the glossix command and the error that carries one out of
// a subcommand. main() prints the error's message as one line on standard
// error and leaves with its status.
#pragma once

#include <stdexcept>
#include <string>

namespace glossix::cli {

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailed = 1,       // the service answered, but the operation failed (or some import rows did)
  kExitUsage = 2,        // bad arguments, or an input file that cannot be used at all
  kExitUnreachable = 3,  // the service could not be reached or gave no usable answer
  kExitSignIn = 5,       // the service (or a proxy) asked for a sign-in that was refused or not given
};

// A subcommand's failure: `what()` is the one-line message (UTF-8).
class CommandError : public std::runtime_error {
 public:
  CommandError(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
  ExitStatus Status() const { return status_; }

 private:
  ExitStatus status_;
};

}  // namespace glossix::cli
