// The subcommands of glossix over the service proxy: each maps onto one or a
// few of the service's operations and prints its result as UTF-8.
#pragma once

#include <cstdio>

#include "client/cli/CommandLine.h"

namespace glossix::cli {

struct CommandIo {
  std::FILE* out = stdout;  // results
  std::FILE* err = stderr;  // progress bar and per-line import reports
  std::FILE* in = stdin;    // import -
};

// Runs `invocation` against its endpoint; answers the exit status. Raises
// CommandError for a failure that ends the command (one line for the user).
int RunInvocation(const Invocation& invocation, const CommandIo& io);

}  // namespace glossix::cli
