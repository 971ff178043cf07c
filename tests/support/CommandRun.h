// Runs a program as a user would from a shell: arguments, the environment of
// the test plus changes, bytes on standard input, and standard output and
// standard error collected apart. Standard error may be a terminal (a pseudo
// terminal whose output is collected), for programs that draw on it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace glossix::test {

struct CommandResult {
  int exitStatus = -1;  // exit code, or 128 + signal number; -1 when it did not start
  std::string out;      // standard output
  std::string err;      // standard error (through the terminal: LF may come back as CR LF)
};

struct CommandOptions {
  std::map<std::string, std::string> setEnv;  // added to (or replacing in) the test's environment
  std::vector<std::string> unsetEnv;          // removed from it
  std::string input;                          // standard input
  bool errIsTerminal = false;                 // standard error on a pseudo terminal
  int timeoutSeconds = 120;                   // then the program is killed
};

CommandResult RunCommand(const std::string& binary, const std::vector<std::string>& args,
                         const CommandOptions& options = {});

}  // namespace glossix::test
