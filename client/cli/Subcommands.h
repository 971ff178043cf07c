// The table of glossix's subcommands: each entry names one, gives its help
// text, declares its options and arguments on its CLI11 subcommand, and names
// the handler that runs it. A new subcommand is one entry and its handler.
#pragma once

#include <span>
#include <string_view>

namespace CLI {
class App;
}

namespace glossix::cli {

struct Invocation;
class Session;

struct Subcommand {
  std::string_view name;
  const char* help;
  // Declares the options and arguments on `command`, parsing into `inv`.
  void (*declare)(CLI::App& command, Invocation& inv);
  // Runs the parsed invocation; answers the exit status.
  int (*run)(Session& session);
};

// In the order that --help lists them.
std::span<const Subcommand> Subcommands();

}  // namespace glossix::cli
