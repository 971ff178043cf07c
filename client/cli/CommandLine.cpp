#include "client/cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <climits>

#include "client/cli/ExitStatus.h"
#include "client/cli/ImportFile.h"

namespace glossix::cli {

namespace {

constexpr const char* kDescription =
    "Glossix dictionary from the command line: list, add, change and delete expressions and groups, "
    "export the dictionary and import word lists. Text is UTF-8.";

constexpr const char* kFooter =
    "Exit status: 0 done; 1 the operation failed (or, for import, some lines did); 2 bad arguments "
    "or an unusable file; 3 the service could not be reached.";

void AddLangOption(CLI::App& command, std::string& lang, const char* description, bool required) {
  CLI::Option* option = command.add_option("--lang", lang, description)
                            ->type_name("HU|EN")
                            ->check(CLI::IsMember({"HU", "EN"}, CLI::ignore_case).description(""));
  if (required) option->required();
}

// `orEmpty`: "" names a row stored without a language, so that it can be
// mended or deleted.
void AddLangArgument(CLI::App& command, std::string& lang, bool orEmpty = false) {
  const std::vector<std::string> langs = orEmpty ? std::vector<std::string>{"HU", "EN", ""}
                                                 : std::vector<std::string>{"HU", "EN"};
  command.add_option("LANG", lang, orEmpty ? "the language: HU, EN, or \"\" for a row stored without one"
                                           : "the language: HU or EN")
      ->required()
      ->check(CLI::IsMember(langs, CLI::ignore_case).description(""));
}

// An id or group number: what the service's 32-bit numbers hold, never negative.
const CLI::Validator kIdNumber(
    [](std::string& value) -> std::string {
      const auto digits = value.find_first_not_of("0123456789");
      if (value.empty() || digits != std::string::npos || value.size() > 10 || std::stoll(value) > INT32_MAX)
        return "must be a whole number from 0 to 2147483647, not \"" + value + "\"";
      return "";
    },
    "");

void AddIdArgument(CLI::App& command, std::optional<int32_t>& id, const char* description) {
  command.add_option("ID", id, description)->required()->check(kIdNumber);
}

void AddFormatOption(CLI::App& command, std::string& format, const char* description) {
  command.add_option("--format", format, description)
      ->type_name("csv|tsv")
      ->check(CLI::IsMember({"csv", "tsv"}, CLI::ignore_case).description(""));
}

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Invocation inv;
  std::string format;
  std::string encoding;

  CLI::App app(kDescription, "glossix");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("glossix ") + GLOSSIX_VERSION, "print the program's version and leave");
  app.require_subcommand(1, 1);
  app.fallthrough();
  app.add_option("--endpoint", inv.endpoint,
                 "the service's SOAP endpoint (default: $GLOSSIX_ENDPOINT, else "
                 "http://localhost/cgi-bin/glossixServer.cgi/soap/IGlossixService)")
      ->type_name("URL");

  CLI::App* groups = app.add_subcommand("groups", "List the groups: number and name, one a line, by number.");

  CLI::App* addGroup = app.add_subcommand("add-group", "Add a group; prints its number.");
  addGroup->add_option("NAME", inv.text, "the group's name")->required();

  CLI::App* renameGroup = app.add_subcommand("rename-group", "Give a group another name.");
  AddIdArgument(*renameGroup, inv.id, "the group's number");
  renameGroup->add_option("NAME", inv.text, "the new name")->required();

  CLI::App* list = app.add_subcommand(
      "list",
      "List expression rows: id, group number, language and text, tab-separated, by id, one row a line "
      "(a tab, line break, carriage return or backslash in a text is written \\t, \\n, \\r, \\\\).");
  list->add_option("--group", inv.group, "only this group (its name or number)")->type_name("GROUP");
  AddLangOption(*list, inv.lang, "only this language", false);
  list->add_flag("--names", inv.names, "the group's name instead of its number");
  list->add_option("--match", inv.match,
                   "only rows whose text contains TEXT, ignoring case and accents (as the window's search)")
      ->type_name("TEXT");

  CLI::App* get = app.add_subcommand("get", "Print the text of one expression row.");
  AddIdArgument(*get, inv.id, "the expression's id");
  AddLangArgument(*get, inv.lang);

  CLI::App* add = app.add_subcommand("add", "Add an expression row; prints its id.");
  add->add_option("--id", inv.id,
                  "the id of an existing expression, to add its other language (default: a new id)")
      ->check(kIdNumber);
  add->add_option("--group", inv.group, "the group (its name or number)")->type_name("GROUP")->required();
  AddLangOption(*add, inv.lang, "the language", true);
  add->add_option("TEXT", inv.text, "the expression")->required();

  CLI::App* modify = app.add_subcommand("modify", "Change the text (and group) of an expression row.");
  AddIdArgument(*modify, inv.id, "the expression's id");
  AddLangArgument(*modify, inv.lang, true);
  modify->add_option("--group", inv.group, "move the row to this group (default: it stays in its group)")
      ->type_name("GROUP");
  modify->add_option("TEXT", inv.text, "the new text")->required();

  CLI::App* remove = app.add_subcommand("delete", "Delete one expression row (the other language stays).");
  AddIdArgument(*remove, inv.id, "the expression's id");
  AddLangArgument(*remove, inv.lang, true);

  CLI::App* exportCommand = app.add_subcommand(
      "export", "Write every expression row with its group's name: id,group,lang,expression.");
  AddFormatOption(*exportCommand, format, "csv (comma, the default) or tsv (tab; the default for a .tsv file)");
  exportCommand->add_option("-o,--output", inv.file, "write to FILE instead of standard output")
      ->type_name("FILE");
  exportCommand->add_flag("--for-spreadsheet", inv.forSpreadsheet,
                          "put an apostrophe before a text or group name that starts with =, +, -, @, a tab or a "
                          "carriage return, so that a spreadsheet does not run it as a formula (not for a "
                          "file to import: the apostrophe would become part of the text)");

  CLI::App* importCommand = app.add_subcommand(
      "import",
      "Import a file of rows (header id,group,lang,expression) or pairs (header hungarian,english,group). "
      "Lines stored already are skipped, so an interrupted import can be run again.");
  importCommand->add_option("FILE", inv.file, "the file (- for standard input)")->required();
  AddFormatOption(*importCommand, format, "csv or tsv (default: tsv when the header line holds a tab)");
  importCommand->add_option("--encoding", encoding,
                            "utf8 (the default) or latin1 (ISO 8859-1: each byte one character)")
      ->type_name("utf8|latin1")
      ->check(CLI::IsMember({"utf8", "latin1"}, CLI::ignore_case).description(""));
  importCommand->add_flag("--update", inv.update, "change stored rows that differ from their line");
  importCommand->add_flag("--create-groups", inv.createGroups, "add the groups that the file names and that are missing");
  importCommand->add_option("--jobs", inv.jobs, "up to N calls at once (1 to 64), each over its own connection")
      ->type_name("N")
      ->check(CLI::Range(1, 64).description(""));

  const std::vector<std::pair<CLI::App*, Command>> commands = {
      {groups, Command::kGroups}, {addGroup, Command::kAddGroup}, {renameGroup, Command::kRenameGroup},
      {list, Command::kList},     {get, Command::kGet},           {add, Command::kAdd},
      {modify, Command::kModify}, {remove, Command::kDelete},     {exportCommand, Command::kExport},
      {importCommand, Command::kImport}};

  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::Success& e) {  // --help or --version
    return {std::nullopt, app.exit(e, out, err)};
  } catch (const CLI::ParseError& e) {
    std::string where = "glossix";
    for (const auto& [command, kind] : commands)
      if (command->parsed()) where += " " + command->get_name();
    std::string message = e.what();
    const std::vector<std::string> unused = app.remaining();
    if (where == "glossix" && !unused.empty()) message = "unknown subcommand \"" + unused.front() + "\"";
    err << "glossix: " << message << " (see " << where << " --help)\n";
    return {std::nullopt, kExitUsage};
  }

  for (const auto& [command, kind] : commands)
    if (command->parsed()) inv.command = kind;
  if (!inv.lang.empty()) inv.lang = *NormalizeLang(inv.lang);
  if (!encoding.empty() && (encoding[0] == 'l' || encoding[0] == 'L')) inv.encoding = FileEncoding::kLatin1;
  if (!format.empty()) inv.format = (format[0] == 't' || format[0] == 'T') ? TableFormat::kTsv : TableFormat::kCsv;
  if (inv.command == Command::kExport && !inv.format && inv.file.size() > 4 &&
      (inv.file.compare(inv.file.size() - 4, 4, ".tsv") == 0 || inv.file.compare(inv.file.size() - 4, 4, ".TSV") == 0))
    inv.format = TableFormat::kTsv;
  return {inv, kExitOk};
}

}  // namespace glossix::cli
