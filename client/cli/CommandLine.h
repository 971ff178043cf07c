// The glossix command line: the global options and the subcommands of the
// table in Subcommands, with their help texts, parsed with CLI11 into an
// Invocation. Kept apart from the service so that parsing is tested without one.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "client/cli/GlobalOptions.h"
#include "client/cli/ImportFile.h"
#include "client/cli/Subcommands.h"
#include "client/cli/TableFile.h"

namespace glossix::cli {

// The global options and the subcommand with its arguments; each subcommand
// fills the fields it declares.
struct Invocation : GlobalOptions {
  const Subcommand* command = nullptr;  // the table's entry that was given
  std::optional<int32_t> id;         // ID arguments and add --id
  std::optional<std::string> group;  // --group: a name or a number
  std::string lang;                  // "HU", "EN", or empty (list: all)
  std::string text;                  // NAME or TEXT, UTF-8 as given
  std::optional<TableFormat> format;
  FileEncoding encoding = FileEncoding::kUtf8;  // import --encoding
  std::string file;                  // import FILE ("-": standard input); export -o ("" or "-": standard output)
  bool forSpreadsheet = false;       // export --for-spreadsheet
  bool names = false;                // list --names: group names instead of numbers
  std::optional<std::string> match;  // list --match: only rows whose text contains it
  bool update = false;
  bool createGroups = false;
  int jobs = 1;
};

struct ParseOutcome {
  std::optional<Invocation> invocation;  // none: leave with `exitStatus`
  int exitStatus = 0;
};

// Parses `args` (without the program name). --help anywhere prints that
// command's help on `out` and leaves with 0, --version prints
// "glossix <version>" there and leaves with 0; a usage error prints one line on
// `err` ("glossix: ...") and leaves with kExitUsage.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace glossix::cli
