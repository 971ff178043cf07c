// The subcommands' handlers over the service proxy: each maps onto one or a
// few of the service's operations and prints its result as UTF-8. The table
// in Subcommands names them; RunInvocation runs the one that was given.
#pragma once

#include <cstdio>
#include <memory>

#include "client/cli/CommandLine.h"
#include "client/cli/ImportRunner.h"
#include "contract/IGlossixSrvc.h"

namespace glossix::cli {

struct CommandIo {
  std::FILE* out = stdout;  // results
  std::FILE* err = stderr;  // progress bar and per-line import reports
  std::FILE* in = stdin;    // import -
};

// What a handler works with: the invocation, the streams, and a proxy for the
// service, with the factory that gives more (one per import job).
class Session {
 public:
  Session(const Invocation& inv, const CommandIo& io, const ServiceFactory& connect);

  const Invocation& inv;
  const CommandIo io;
  const ServiceFactory connect;
  const std::shared_ptr<client::IGlossixService> service;
};

int GroupsCommand(Session& session);
int AddGroupCommand(Session& session);
int RenameGroupCommand(Session& session);
int ListCommand(Session& session);
int GetCommand(Session& session);
int AddCommand(Session& session);
int ModifyCommand(Session& session);
int DeleteCommand(Session& session);
int ExportCommand(Session& session);
int ImportCommand(Session& session);

// Runs `invocation` against its endpoint; answers the exit status. Raises
// CommandError for a failure that ends the command (one line for the user).
int RunInvocation(const Invocation& invocation, const CommandIo& io);

}  // namespace glossix::cli
