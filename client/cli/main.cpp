// glossix: the dictionary from the command line, over the same service proxy
// and text conversions as the window. See docs/command-line.md for the subcommands, the
// file layouts and the exit statuses.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "client/cli/CommandLine.h"
#include "client/cli/Commands.h"
#include "client/cli/ExitStatus.h"

int main(int argc, char** argv) {
  using namespace glossix::cli;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParseOutcome parsed = ParseCommandLine(args, std::cout, std::cerr);
  if (!parsed.invocation) return parsed.exitStatus;
  try {
    return RunInvocation(*parsed.invocation, CommandIo{});
  } catch (const CommandError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "glossix: %s\n", e.what());
    return e.Status();
  }
}
