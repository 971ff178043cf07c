/*
 * Declares glossix's subcommands as a constant table. Each entry holds a name, a help text, a
 * lambda that binds CLI11 options and positional arguments to fields of the shared Invocation, and
 * the handler to run. The helpers keep repeated declarations alike: languages are limited to HU or
 * EN in any case, ids are checked to fit a non-negative 32-bit number, and formats and encodings
 * become enum values as they are parsed. Subcommands exposes the table in its declared order.
 */
#include "client/cli/Subcommands.h"

#include <CLI/CLI.hpp>

#include <climits>

#include "client/cli/CommandLine.h"
#include "client/cli/Commands.h"

namespace glossix::cli {

namespace {

void AddLangOption(CLI::App& command, std::string& lang, const char* description, bool required) {
  CLI::Option* option = command.add_option("--lang", lang, description)
                            ->type_name("HU|EN")
                            ->check(CLI::IsMember({"HU", "EN"}, CLI::ignore_case).description(""));
  if (required) option->required();
}

// `orEmpty`: "" names a row stored without a language, so that it can be
// mended or deleted.
void AddLangArgument(CLI::App& command, std::string& lang, bool orEmpty = false) {
  // With orEmpty, an empty string passes IsMember, so `delete 5 ""` can reach a row stored without
  // a language.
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
      // An empty value would pass the digit test, so it is refused first. The limit of 10 digits
      // keeps stoll from overflowing before the INT32_MAX test: "2147483648" has 10 digits and is
      // refused by the comparison, while "99999999999" is refused by its length.
      if (value.empty() || digits != std::string::npos || value.size() > 10 || std::stoll(value) > INT32_MAX)
        return "must be a whole number from 0 to 2147483647, not \"" + value + "\"";
      return "";
    },
    "");

void AddIdArgument(CLI::App& command, std::optional<int32_t>& id, const char* description) {
  command.add_option("ID", id, description)->required()->check(kIdNumber);
}

void AddFormatOption(CLI::App& command, std::optional<TableFormat>& format, const char* description) {
  command
      .add_option_function<std::string>(
          "--format",
          [&format](const std::string& value) {
            // The check below has already limited the value to csv or tsv in some case, so its
            // first letter tells them apart.
            format = (value[0] == 't' || value[0] == 'T') ? TableFormat::kTsv : TableFormat::kCsv;
          },
          description)
      ->type_name("csv|tsv")
      ->check(CLI::IsMember({"csv", "tsv"}, CLI::ignore_case).description(""));
}

bool EndsWithTsv(const std::string& file) {
  // A name is required before the extension, so a file named just ".tsv" stays CSV; a mixed case
  // such as ".Tsv" does not match.
  return file.size() > 4 &&
         (file.compare(file.size() - 4, 4, ".tsv") == 0 || file.compare(file.size() - 4, 4, ".TSV") == 0);
}

// Each declare lambda captures nothing, so that it converts to Subcommand's function pointer. The
// callbacks it registers capture `inv` by reference, so the Invocation must live until parsing
// ends.
constexpr Subcommand kSubcommands[] = {
    {"groups", "List the groups: number and name, one a line, by number.",
     [](CLI::App&, Invocation&) {}, GroupsCommand},

    {"add-group", "Add a group; prints its number.",
     [](CLI::App& command, Invocation& inv) { command.add_option("NAME", inv.text, "the group's name")->required(); },
     AddGroupCommand},

    {"rename-group", "Give a group another name.",
     [](CLI::App& command, Invocation& inv) {
       AddIdArgument(command, inv.id, "the group's number");
       command.add_option("NAME", inv.text, "the new name")->required();
     },
     RenameGroupCommand},

    {"list",
     "List expression rows: id, group number, language and text, tab-separated, by id, one row a line "
     "(a tab, line break, carriage return or backslash in a text is written \\t, \\n, \\r, \\\\).",
     [](CLI::App& command, Invocation& inv) {
       command.add_option("--group", inv.group, "only this group (its name or number)")->type_name("GROUP");
       // In list the language is an optional filter; add uses the same helper with required set.
       AddLangOption(command, inv.lang, "only this language", false);
       command.add_flag("--names", inv.names, "the group's name instead of its number");
       command
           .add_option("--match", inv.match,
                       "only rows whose text contains TEXT, ignoring case and accents (as the window's search)")
           ->type_name("TEXT");
     },
     ListCommand},

    {"get", "Print the text of one expression row.",
     [](CLI::App& command, Invocation& inv) {
       AddIdArgument(command, inv.id, "the expression's id");
       AddLangArgument(command, inv.lang);
     },
     GetCommand},

    {"add", "Add an expression row; prints its id.",
     [](CLI::App& command, Invocation& inv) {
       // Unlike the positional ID of the other commands, --id is optional; if it is left out,
       // inv.id stays without a value, which asks for a new id.
       command
           .add_option("--id", inv.id,
                       "the id of an existing expression, to add its other language (default: a new id)")
           ->check(kIdNumber);
       command.add_option("--group", inv.group, "the group (its name or number)")->type_name("GROUP")->required();
       AddLangOption(command, inv.lang, "the language", true);
       command.add_option("TEXT", inv.text, "the expression")->required();
     },
     AddCommand},

    {"modify", "Change the text (and group) of an expression row.",
     [](CLI::App& command, Invocation& inv) {
       AddIdArgument(command, inv.id, "the expression's id");
       AddLangArgument(command, inv.lang, true);
       command.add_option("--group", inv.group, "move the row to this group (default: it stays in its group)")
           ->type_name("GROUP");
       command.add_option("TEXT", inv.text, "the new text")->required();
     },
     ModifyCommand},

    {"delete", "Delete one expression row (the other language stays).",
     [](CLI::App& command, Invocation& inv) {
       AddIdArgument(command, inv.id, "the expression's id");
       AddLangArgument(command, inv.lang, true);
     },
     DeleteCommand},

    {"export", "Write every expression row with its group's name: id,group,lang,expression.",
     [](CLI::App& command, Invocation& inv) {
       AddFormatOption(command, inv.format, "csv (comma, the default) or tsv (tab; the default for a .tsv file)");
       command.add_option("-o,--output", inv.file, "write to FILE instead of standard output")->type_name("FILE");
       command.add_flag("--for-spreadsheet", inv.forSpreadsheet,
                        "put an apostrophe before a text or group name that starts with =, +, -, @, a tab or a "
                        "carriage return, so that a spreadsheet does not run it as a formula (not for a "
                        "file to import: the apostrophe would become part of the text)");
       // Runs once the options are in: a .tsv file without --format is written as TSV.
       command.callback([&inv] {
         if (!inv.format && EndsWithTsv(inv.file)) inv.format = TableFormat::kTsv;
       });
     },
     ExportCommand},

    {"import",
     "Import a file of rows (header id,group,lang,expression) or pairs (header hungarian,english,group). "
     "Lines stored already are skipped, so an interrupted import can be run again.",
     [](CLI::App& command, Invocation& inv) {
       command.add_option("FILE", inv.file, "the file (- for standard input)")->required();
       AddFormatOption(command, inv.format, "csv or tsv (default: tsv when the header line holds a tab)");
       command
           .add_option_function<std::string>(
               "--encoding",
               [&inv](const std::string& value) {
                 // As with --format, only the first letter is read, after the check has limited
                 // the value to utf8 or latin1.
                 inv.encoding = (value[0] == 'l' || value[0] == 'L') ? FileEncoding::kLatin1 : FileEncoding::kUtf8;
               },
               "utf8 (the default) or latin1 (ISO 8859-1: each byte one character)")
           ->type_name("utf8|latin1")
           ->check(CLI::IsMember({"utf8", "latin1"}, CLI::ignore_case).description(""));
       command.add_flag("--update", inv.update, "change stored rows that differ from their line");
       command.add_flag("--create-groups", inv.createGroups,
                        "add the groups that the file names and that are missing");
       // Values outside 1 to 64 are refused by the parser, so the handler never sees a zero or
       // negative job count.
       command.add_option("--jobs", inv.jobs, "up to N calls at once (1 to 64), each over its own connection")
           ->type_name("N")
           ->check(CLI::Range(1, 64).description(""));
     },
     ImportCommand},
};

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const Subcommand> Subcommands() { return kSubcommands; }

}  // namespace glossix::cli
