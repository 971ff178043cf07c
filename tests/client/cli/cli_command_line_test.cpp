// The glossix command line without a service: every subcommand's arguments
// into an Invocation, --help everywhere, usage errors as one line with exit
// status 2, and the progress bar's text.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "client/cli/CommandLine.h"
#include "client/cli/ExitStatus.h"
#include "client/cli/Progress.h"

namespace glossix::cli {
namespace {

// Bundles what one parse returns with everything it wrote to each stream.
struct Parsed {
  ParseOutcome outcome;
  std::string out;
  std::string err;
};

// Fresh streams per call keep one case's output out of the next; their text is read only after
// ParseCommandLine has returned.
Parsed Parse(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Parsed parsed{ParseCommandLine(args, out, err), "", ""};
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

TEST(CommandLine, EverySubcommandParsesItsArguments) {
  {
    const Parsed p = Parse({"--endpoint", "http://127.0.0.1:1/soap", "groups"});
    // ASSERT ends the case before the optional invocation is dereferenced, and prints the usage
    // error that explains why.
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    EXPECT_EQ(p.outcome.invocation->command->name, "groups");
    EXPECT_EQ(p.outcome.invocation->endpoint, "http://127.0.0.1:1/soap");
  }
  {
    const Parsed p = Parse({"--user", "ann", "groups", "--cacert", "/etc/team-ca.pem", "--timeout", "5"});
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    EXPECT_EQ(p.outcome.invocation->user, "ann");
    EXPECT_EQ(p.outcome.invocation->caFile, "/etc/team-ca.pem");
    EXPECT_EQ(p.outcome.invocation->timeout, 5);
    const Parsed plain = Parse({"groups"});
    EXPECT_EQ(plain.outcome.invocation->user, std::nullopt) << "the settings file's then";
    EXPECT_EQ(plain.outcome.invocation->timeout, std::nullopt);
  }
  {
    const Parsed p = Parse({"rename-group", "3", "Időjárás és évszakok"});
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    EXPECT_EQ(p.outcome.invocation->command->name, "rename-group");
    EXPECT_EQ(p.outcome.invocation->id, 3);
    EXPECT_EQ(p.outcome.invocation->text, "Időjárás és évszakok");
  }
  {
    // Global options placed after the subcommand are still taken, and the language is upper-cased:
    // "en" becomes "EN".
    const Parsed p = Parse({"list", "--lang", "en", "--group", "Állatok", "--endpoint", "http://h/x"});
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    EXPECT_EQ(p.outcome.invocation->command->name, "list");
    EXPECT_EQ(p.outcome.invocation->lang, "EN");
    EXPECT_EQ(p.outcome.invocation->group, "Állatok");
    EXPECT_EQ(p.outcome.invocation->endpoint, "http://h/x") << "global options after the subcommand";
  }
  {
    // "--" ends option parsing, so "-5 fok" is taken as the text instead of an unknown option; add
    // takes no ID, so id stays empty.
    const Parsed p = Parse({"add", "--group", "2", "--lang", "HU", "--", "-5 fok"});
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    EXPECT_EQ(p.outcome.invocation->command->name, "add");
    EXPECT_EQ(p.outcome.invocation->id, std::nullopt);
    EXPECT_EQ(p.outcome.invocation->text, "-5 fok");
  }
  {
    // Positional order for modify is ID, LANG, TEXT; "hu" is normalized to "HU" and no group is
    // set.
    const Parsed p = Parse({"modify", "12", "hu", "új szöveg"});
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    EXPECT_EQ(p.outcome.invocation->lang, "HU");
    EXPECT_EQ(p.outcome.invocation->group, std::nullopt);
  }
  {
    const Parsed p = Parse({"export", "-o", "backup.tsv"});
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    // With no --format, the format follows the -o file's extension.
    EXPECT_EQ(p.outcome.invocation->format, TableFormat::kTsv) << "a .tsv file is written as TSV";
    EXPECT_FALSE(p.outcome.invocation->forSpreadsheet);
    EXPECT_TRUE(Parse({"export", "--for-spreadsheet"}).outcome.invocation->forSpreadsheet);
  }
  {
    // Format and encoding values written as "TSV" and "Latin1" still map to their enumerators.
    const Parsed p = Parse({"import", "words.txt", "--format", "TSV", "--update", "--create-groups", "--jobs", "8",
                            "--encoding", "Latin1"});
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    const Invocation& inv = *p.outcome.invocation;
    EXPECT_EQ(inv.command->name, "import");
    EXPECT_EQ(inv.file, "words.txt");
    EXPECT_EQ(inv.format, TableFormat::kTsv);
    EXPECT_EQ(inv.encoding, FileEncoding::kLatin1);
    EXPECT_TRUE(inv.update);
    EXPECT_TRUE(inv.createGroups);
    EXPECT_EQ(inv.jobs, 8);
  }
}

TEST(CommandLine, VersionAndTheListOptions) {
  // --version answers alone or after a subcommand: no invocation, status 0, a three-part version
  // on standard output and nothing on standard error.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                               std::vector<std::string>{"list", "--version"}}) {
    const Parsed p = Parse(args);
    EXPECT_FALSE(p.outcome.invocation);
    EXPECT_EQ(p.outcome.exitStatus, 0);
    EXPECT_TRUE(std::regex_match(p.out, std::regex("glossix [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << p.out;
    EXPECT_EQ(p.err, "");
  }
  // The --match value keeps its inner space and accented letters unchanged.
  const Parsed p = Parse({"list", "--names", "--match", "árvíz tűrő", "--lang", "HU"});
  ASSERT_TRUE(p.outcome.invocation) << p.err;
  EXPECT_TRUE(p.outcome.invocation->names);
  EXPECT_EQ(p.outcome.invocation->match, "árvíz tűrő");
  const Parsed plain = Parse({"list"});
  ASSERT_TRUE(plain.outcome.invocation) << plain.err;
  EXPECT_FALSE(plain.outcome.invocation->names);
  EXPECT_EQ(plain.outcome.invocation->match, std::nullopt);
}

// A row stored without a language can be mended or deleted; nothing else
// takes an empty language.
TEST(CommandLine, ModifyAndDeleteTakeAnEmptyLanguage) {
  // An empty string is a real argument here, accepted as the language rather than read as a
  // missing one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"delete", "20", ""}, std::vector<std::string>{"modify", "20", "", "kutya"}}) {
    SCOPED_TRACE(args[0]);
    const Parsed p = Parse(args);
    ASSERT_TRUE(p.outcome.invocation) << p.err;
    EXPECT_EQ(p.outcome.invocation->id, 20);
    EXPECT_EQ(p.outcome.invocation->lang, "");
  }
  // get refuses the same empty language with a usage error.
  const Parsed get = Parse({"get", "20", ""});
  EXPECT_FALSE(get.outcome.invocation);
  EXPECT_EQ(get.outcome.exitStatus, kExitUsage);
}

TEST(CommandLine, HelpForTheProgramAndEverySubcommand) {
  // Each pair is a subcommand and a word its help must contain; "" stands for the program's own
  // help, checked as "Usage: glossix ".
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"", "SUBCOMMAND"},     {"groups", "groups"}, {"add-group", "NAME"}, {"rename-group", "NAME"},
      {"list", "--group"},    {"get", "LANG"},      {"add", "--id"},       {"modify", "TEXT"},
      {"delete", "LANG"},     {"export", "--format"}, {"import", "--jobs"}};
  for (const auto& [command, mentions] : commands) {
    SCOPED_TRACE(command);
    std::vector<std::string> args;
    if (!command.empty()) args.push_back(command);
    args.push_back("--help");
    const Parsed p = Parse(args);
    EXPECT_FALSE(p.outcome.invocation);
    EXPECT_EQ(p.outcome.exitStatus, 0);
    EXPECT_NE(p.out.find("Usage: glossix " + command), std::string::npos) << p.out;
    EXPECT_NE(p.out.find(mentions), std::string::npos) << p.out;
    EXPECT_EQ(p.err, "");
  }
}

TEST(CommandLine, UsageErrorsAreOneLineWithStatusTwo) {
  // An empty expected message checks only the common shape below: one line, "glossix: " first,
  // usage status and nothing on standard output.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "glossix: A subcommand is required (see glossix --help)\n"},
      {{"bogus"}, "glossix: unknown subcommand \"bogus\" (see glossix --help)\n"},
      {{"get", "12"}, "glossix: LANG is required (see glossix get --help)\n"},
      {{"get", "x", "HU"},
       "glossix: ID: must be a whole number from 0 to 2147483647, not \"x\" (see glossix get --help)\n"},
      {{"delete", "2147483648", "HU"},
       "glossix: ID: must be a whole number from 0 to 2147483647, not \"2147483648\" (see glossix delete --help)\n"},
      {{"list", "--lang", "DE"}, "glossix: --lang: DE not in {HU,EN} (see glossix list --help)\n"},
      {{"add", "--lang", "HU", "szó"}, "glossix: --group is required (see glossix add --help)\n"},
      {{"add", "--group", "1", "--lang", "HU", "két", "szó"},
       "glossix: The following argument was not expected: szó (see glossix add --help)\n"},
      {{"import", "f.csv", "--jobs", "0"}, ""},
      {{"groups", "--timeout", "0"}, "glossix: --timeout: Value 0 not in range 1 to 86400 (see glossix groups --help)\n"},
      {{"import", "f.csv", "--format", "xls"}, ""},
      {{"import", "f.csv", "--encoding", "latin2"}, ""},
      {{"export", "extra"}, ""},
  };
  for (const auto& [args, message] : cases) {
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Parsed p = Parse(args);
    EXPECT_FALSE(p.outcome.invocation);
    EXPECT_EQ(p.outcome.exitStatus, kExitUsage);
    EXPECT_EQ(p.out, "");
    if (!message.empty()) {
      EXPECT_EQ(p.err, message);
    }
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(p.err.rfind("glossix: ", 0), 0u) << p.err;
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
  }
}

TEST(Progress, LineShowsDoneRateAndTimeLeft) {
  // The rate is the third argument over the fourth (400/10.0 = 40.0/s). The time left is the
  // remaining lines over that rate: 500/40 = 12.5 s shows as 0:13, and 9990/10 = 999 s shows as
  // 16:39. The 24-cell bar fills in proportion, 12 cells at half, none at 10/10000. With no rate
  // yet, the time shows as --:--.
  EXPECT_EQ(ProgressLine(0, 1000, 0, 0.0), "[........................]  0/1000 lines  --:-- left");
  EXPECT_EQ(ProgressLine(500, 1000, 400, 10.0), "[############............]  500/1000 lines  40.0/s  0:13 left");
  EXPECT_EQ(ProgressLine(1000, 1000, 1000, 100.0), "[########################]  1000/1000 lines  10.0/s  0:00 left");
  EXPECT_EQ(ProgressLine(10, 10000, 10, 1.0), "[........................]  10/10000 lines  10.0/s  16:39 left");
}

}  // namespace
}  // namespace glossix::cli
