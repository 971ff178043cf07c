/*
 * Builds a CLI11 app that holds the global options and one subcommand for each entry of the
 * Subcommands table, and each entry's declare binds its options into the shared Invocation. Help
 * and version requests, and parse errors, become a ParseOutcome with no invocation and an exit
 * status. After a good parse, the subcommand that was parsed is recorded in the invocation and the
 * language is stored in its normalized form.
 */
#include "client/cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include "client/cli/ExitStatus.h"
#include "client/cli/ImportFile.h"

namespace glossix::cli {

namespace {

constexpr const char* kDescription =
    "Glossix dictionary from the command line: list, add, change and delete expressions and groups, "
    "export the dictionary and import word lists. Text is UTF-8.";

constexpr const char* kFooter =
    "Exit status: 0 done; 1 the operation failed (or, for import, some lines did); 2 bad arguments "
    "or an unusable file; 3 the service could not be reached; 5 the sign-in was refused or no password "
    "was given.";

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Invocation inv;

  CLI::App app(kDescription, "glossix");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("glossix ") + GLOSSIX_VERSION, "print the program's version and leave");
  // Exactly one subcommand is required.
  app.require_subcommand(1, 1);
  // Fallthrough lets a global option given after the subcommand's name still reach the main app.
  app.fallthrough();
  DeclareGlobalOptions(app, inv);

  std::vector<std::pair<CLI::App*, const Subcommand*>> commands;
  for (const Subcommand& subcommand : Subcommands()) {
    CLI::App* command = app.add_subcommand(std::string(subcommand.name), subcommand.help);
    subcommand.declare(*command, inv);
    commands.emplace_back(command, &subcommand);
  }

  try {
    // CLI11's vector overload of parse takes the arguments in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::Success& e) {  // --help or --version
    return {std::nullopt, app.exit(e, out, err)};
  } catch (const CLI::ParseError& e) {
    std::string where = "glossix";
    // The hint names the parsed subcommand, for example "glossix add --help", so that the user
    // sees that command's help.
    for (const auto& [command, subcommand] : commands)
      if (command->parsed()) where += " " + command->get_name();
    std::string message = e.what();
    const std::vector<std::string> unused = app.remaining();
    // When no subcommand was parsed and words are left over, the first of them is reported as the
    // unknown subcommand in place of CLI11's text.
    if (where == "glossix" && !unused.empty()) message = "unknown subcommand \"" + unused.front() + "\"";
    err << "glossix: " << message << " (see " << where << " --help)\n";
    return {std::nullopt, kExitUsage};
  }

  for (const auto& [command, subcommand] : commands)
    if (command->parsed()) inv.command = subcommand;
  // An empty lang stays empty, which lists every language.
  if (!inv.lang.empty()) inv.lang = *NormalizeLang(inv.lang);
  return {inv, kExitOk};
}

}  // namespace glossix::cli
