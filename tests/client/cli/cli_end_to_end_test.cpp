// The glossix program end to end: the real binary against the real
// glossixServer under lighttpd with Firebird behind it. Every subcommand's
// main path on the test environment's server; its errors as one line with
// their exit status; export and import --update into an empty database equal
// byte for byte, and the export for a spreadsheet; a pairs file with
// Hungarian letters, a quoted comma and line break and malformed lines; a
// line refused as too large and lines that are not UTF-8 text failing alone,
// a Latin-1 file read as asked; re-runs that add nothing; the progress bar
// only on a terminal. Stored bytes are checked through the service proxy,
// whose wire text carries one character per stored byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "client/proxy/HTTPRIO.h"
#include "contract/CodePage.h"
#include "tests/support/CommandRun.h"
#include "tests/support/ScratchServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnv.h"

namespace glossix::test {
namespace {

// Every run of the binary goes through here with GLOSSIX_ENDPOINT set in its environment; options
// is taken by value, so the caller's copy keeps no endpoint. The error cases that also pass
// --endpoint expect that argument to win over the variable, since they get connection errors for
// port 1 while the variable names the working server.
CommandResult Glossix(const std::string& endpoint, const std::vector<std::string>& args, CommandOptions options = {}) {
  options.setEnv["GLOSSIX_ENDPOINT"] = endpoint;
  return RunCommand(GLOSSIX_CLI_BIN, args, options);
}

// Options whose only set field is the text fed to standard input, for commands that read the file
// "-".
CommandOptions WithInput(const std::string& input) {
  CommandOptions options;
  options.input = input;
  return options;
}

// Tests on this endpoint share its database with other tests and earlier runs, so they search the
// output for their own lines with find and compare whole outputs only where a filter on their own
// group limits it.
std::string TestEnvEndpoint() { return ServerUrl() + "/soap/IGlossixService"; }

// A text no other test run uses.
std::string Unique(const std::string& prefix) {
  // The process id and the clock count taken modulo 1000000007 (at most ten digits) make the
  // suffix; for pid 4242 the result looks like "Próba ő😀 4242-123456", so names from separate runs
  // differ.
  return prefix + " " + std::to_string(getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
}

// Only trailing CR and LF are removed; leading or inner spaces stay. It turns the line that add or
// add-group prints into the bare id.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Binary mode keeps CR LF as they are, which the byte-for-byte export comparison and the CR count
// of the backup need.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next command reads it; binary mode writes "\r\n" and "\n" unchanged.
void WriteWhole(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every expression row as stored: id, language, the group's stored name (or
// its number when it has no group row) and the stored bytes of the text.
using StoredRow = std::tuple<int32_t, std::string, std::string, std::string>;
// A set drops the service's row order, so two servers can be compared with == whatever order each
// returns rows in. The ids take part in the comparison, so a copy must keep them.
std::set<StoredRow> StoredRows(const std::string& endpoint) {
  auto service = client::GetIGlossixService(false, endpoint);
  std::map<int32_t, std::string> groups;
  for (const auto& g : service->getGroups()) groups[g->id] = WideToAnsi(g->group);
  std::set<StoredRow> rows;
  for (const auto& e : service->getWordsByGroupId(-1, "")) {
    // A row whose group number has no group row gets the number as text, e.g. gid 42 in the export
    // test gives "42" in the third field.
    auto group = groups.find(e->gid);
    rows.emplace(e->id, WideToAnsi(e->lang), group != groups.end() ? group->second : std::to_string(e->gid),
                 WideToAnsi(e->value));
  }
  return rows;
}

// The stored bytes of one row's text ("<none>" when there is no row).
std::string StoredText(const std::string& endpoint, int32_t id, const std::string& lang) {
  auto row = client::GetIGlossixService(false, endpoint)->getWordById(id, lang);
  return row ? WideToAnsi(row->value) : "<none>";
}

// A folder of its own inside the environment's folder, for the files of one test.
struct CliFolder : TempFolder {
  CliFolder() : TempFolder(EnvDir()) {}
  // Only joins the folder path and the name; the file is not created.
  std::string File(const std::string& name) const { return Path() + "/" + name; }
};

TEST(CliCommands, EverySubcommandsMainPath) {
  const std::string endpoint = TestEnvEndpoint();
  // The group name holds ő and an emoji of four UTF-8 bytes, so add-group and groups must carry
  // multibyte names both ways.
  const std::string groupName = Unique("Próba ő😀");
  const CommandResult addGroup = Glossix(endpoint, {"add-group", groupName});
  ASSERT_EQ(addGroup.exitStatus, 0) << addGroup.err;
  EXPECT_EQ(addGroup.err, "");
  // add-group prints the new group's number alone on one line, with nothing on standard error.
  const std::string gid = Trimmed(addGroup.out);
  ASSERT_FALSE(gid.empty());

  const CommandResult groups = Glossix(endpoint, {"groups"});
  EXPECT_EQ(groups.exitStatus, 0);
  // The line breaks on both sides keep a number such as 12 from matching inside the line of group
  // 112.
  EXPECT_NE(groups.out.find("\n" + gid + "\t" + groupName + "\n"), std::string::npos) << groups.out;

  const std::string hungarian = "árvíztűrő tükörfúrógép 😀";
  // --group takes the name here and the number on the next add; both must pick the same group.
  const CommandResult add = Glossix(endpoint, {"add", "--group", groupName, "--lang", "hu", hungarian});
  ASSERT_EQ(add.exitStatus, 0) << add.err;
  const std::string id = Trimmed(add.out);
  // --id puts a second language under the id just made. The "hu" given above is found again as
  // "HU" on the following lines, so languages are stored in capitals.
  const CommandResult addEnglish = Glossix(endpoint, {"add", "--id", id, "--group", gid, "--lang", "EN", "mirror drill"});
  ASSERT_EQ(addEnglish.exitStatus, 0) << addEnglish.err;
  // add prints the id it used, which for --id is the given one.
  EXPECT_EQ(Trimmed(addEnglish.out), id);
  EXPECT_EQ(StoredText(endpoint, std::stoi(id), "HU"), hungarian) << "stored as its UTF-8 bytes";

  // get writes the stored text raw, with one line break after it.
  const CommandResult get = Glossix(endpoint, {"get", id, "HU"});
  EXPECT_EQ(get.exitStatus, 0);
  EXPECT_EQ(get.out, hungarian + "\n");

  const CommandResult list = Glossix(endpoint, {"list", "--group", gid});
  EXPECT_EQ(list.exitStatus, 0);
  // One line per row, tab-separated as id, group number, language, text; the expected string puts
  // the EN row before the HU row of the same id.
  EXPECT_EQ(list.out, id + "\t" + gid + "\tEN\tmirror drill\n" + id + "\t" + gid + "\tHU\t" + hungarian + "\n");
  const CommandResult listHungarian = Glossix(endpoint, {"list", "--group", groupName, "--lang", "HU"});
  EXPECT_EQ(listHungarian.out, id + "\t" + gid + "\tHU\t" + hungarian + "\n");
  // Without --group the listing covers the whole shared database, so only the presence of this row
  // is checked.
  const CommandResult listAll = Glossix(endpoint, {"list", "--lang", "EN"});
  EXPECT_NE(listAll.out.find(id + "\t" + gid + "\tEN\tmirror drill\n"), std::string::npos);
  // No HU row of any test may appear once --lang EN is given.
  EXPECT_EQ(listAll.out.find("\tHU\t"), std::string::npos);

  // This text with a comma, quotes and a line break is checked in three forms: raw from get,
  // escaped in list, and quoted in the CSV export.
  const CommandResult modify = Glossix(endpoint, {"modify", id, "HU", "új, \"idézett\"\nszöveg"});
  EXPECT_EQ(modify.exitStatus, 0) << modify.err;
  EXPECT_EQ(modify.out, "");
  EXPECT_EQ(Glossix(endpoint, {"get", id, "HU"}).out, "új, \"idézett\"\nszöveg\n");
  // --group 1 moves only the EN row, so after it the group's listing holds the HU row alone: the
  // group belongs to each language row, not to the id.
  const CommandResult move = Glossix(endpoint, {"modify", id, "EN", "--group", "1", "mirror drill"});
  EXPECT_EQ(move.exitStatus, 0) << move.err;
  // list writes the stored line break as the two characters backslash and n, keeping one row per
  // output line.
  EXPECT_EQ(Glossix(endpoint, {"list", "--group", gid}).out, id + "\t" + gid + "\tHU\túj, \"idézett\"\\nszöveg\n");

  const std::string newName = Unique("Átnevezve");
  // rename-group keeps the number; the next line finds the same gid with the new name.
  const CommandResult rename = Glossix(endpoint, {"rename-group", gid, newName});
  EXPECT_EQ(rename.exitStatus, 0) << rename.err;
  EXPECT_NE(Glossix(endpoint, {"groups"}).out.find("\n" + gid + "\t" + newName + "\n"), std::string::npos);

  const CommandResult exported = Glossix(endpoint, {"export"});
  EXPECT_EQ(exported.exitStatus, 0) << exported.err;
  // rfind with position 0 returns 0 only for a prefix: the output starts with the CSV header and a
  // CR LF.
  EXPECT_EQ(exported.out.rfind("id,group,lang,expression\r\n", 0), 0u);
  // The export writes the group's name, not its number, wraps the text in quotes with inner quotes
  // doubled, and keeps the text's own line break a bare LF while records end in CR LF.
  EXPECT_NE(exported.out.find("\r\n" + id + "," + newName + ",HU,\"új, \"\"idézett\"\"\nszöveg\"\r\n"),
            std::string::npos);

  // delete takes an id and a language and removes only that row.
  const CommandResult remove = Glossix(endpoint, {"delete", id, "EN"});
  EXPECT_EQ(remove.exitStatus, 0) << remove.err;
  EXPECT_EQ(StoredText(endpoint, std::stoi(id), "EN"), "<none>");
  EXPECT_NE(StoredText(endpoint, std::stoi(id), "HU"), "<none>") << "the other language stays";
}

// The list's escapes undone: \t, \n, \r and \\ back to their characters.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// At least one part always comes back: an empty text gives one empty part, and "a\tb\t" gives "a",
// "b" and "".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

TEST(CliCommands, ListWritesARowOnOneLineWithGroupNamesAndMatchesIgnoringCaseAndAccents) {
  const std::string endpoint = TestEnvEndpoint();
  // A tab in the group name must be escaped by list --names, or the line would split into more
  // than four fields.
  const std::string groupName = Unique("Lista\tő");
  const std::string gid = Trimmed(Glossix(endpoint, {"add-group", groupName}).out);
  ASSERT_FALSE(gid.empty());
  // The text holds a tab, a CR LF and a backslash, so all four escapes of the listing are
  // exercised.
  const std::string hungarian = "árvíztűrő\ttükör\r\nfúró\\gép";
  const std::string id = Trimmed(Glossix(endpoint, {"add", "--group", gid, "--lang", "HU", hungarian}).out);
  ASSERT_FALSE(id.empty());
  ASSERT_EQ(Glossix(endpoint, {"add", "--id", id, "--group", gid, "--lang", "EN", "flood\nproof"}).exitStatus, 0);

  const CommandResult list = Glossix(endpoint, {"list", "--group", gid, "--names"});
  ASSERT_EQ(list.exitStatus, 0) << list.err;
  // Trimming first keeps the final line break from adding an empty fifth line.
  const std::vector<std::string> lines = Split(Trimmed(list.out), '\n');
  ASSERT_EQ(lines.size(), 2u) << list.out;
  // The EN row comes first, as in the main-path test, so lines[0] is English and lines[1]
  // Hungarian.
  const std::vector<std::string> english = Split(lines[0], '\t'), magyar = Split(lines[1], '\t');
  ASSERT_EQ(english.size(), 4u) << lines[0];
  ASSERT_EQ(magyar.size(), 4u) << lines[1];
  EXPECT_EQ(magyar[0], id);
  // With --names the second field is the escaped group name instead of its number.
  EXPECT_EQ(Unescaped(magyar[1]), groupName);
  EXPECT_EQ(magyar[2], "HU");
  EXPECT_EQ(Unescaped(magyar[3]), hungarian);
  EXPECT_EQ(Unescaped(english[3]), "flood\nproof");

  // An unaccented lower-case spelling, the accented capitals and a word from inside the text must
  // all find the HU row, and never the EN row "flood\nproof".
  for (const char* typed : {"arvizturo", "ÁRVÍZTŰRŐ", "TÜKÖR"}) {
    SCOPED_TRACE(typed);
    const CommandResult found = Glossix(endpoint, {"list", "--group", gid, "--match", typed});
    EXPECT_EQ(found.exitStatus, 0) << found.err;
    // The prefix of lines[1] is just the id; without --names the second field is the number, and
    // the text stays in its escaped form.
    EXPECT_EQ(found.out, lines[1].substr(0, id.size()) + "\t" + gid + "\tHU\t" + magyar[3] + "\n");
  }
  // The typed tab has to match the stored tab with accents ignored; this run is not limited to the
  // group, so only presence is checked.
  const CommandResult everywhere = Glossix(endpoint, {"list", "--match", "arvizturo\ttukor"});
  EXPECT_NE(everywhere.out.find(id + "\t" + gid + "\tHU\t"), std::string::npos) << everywhere.out;
  // --lang and --match combine: the only row the match finds is HU, so nothing is printed.
  EXPECT_EQ(Glossix(endpoint, {"list", "--group", gid, "--lang", "EN", "--match", "arvizturo"}).out, "");
}

// One row of the table below. The statuses it holds are 1 for what the dictionary refuses, 2 for
// usage, file, URL and header errors found before any call, and 3 for failures to reach the
// service or HTTP errors.
struct ErrorCase {
  std::string name;
  std::vector<std::string> args;
  int exitStatus;
  std::string message;  // the start of the one line on standard error, after "glossix: "
};

TEST(CliCommands, ErrorsAreOneLineWithTheirStatus) {
  const std::string endpoint = TestEnvEndpoint();
  CliFolder folder;
  const std::string groupName = Unique("Hibák");
  const std::string gid = Trimmed(Glossix(endpoint, {"add-group", groupName}).out);
  const std::string id = Trimmed(Glossix(endpoint, {"add", "--group", gid, "--lang", "HU", "létező"}).out);
  ASSERT_FALSE(id.empty());
  // This header names neither layout, so import must stop with status 2 before any call; the run
  // points at port 1, and reaching the network would have given 3.
  WriteWhole(folder.File("header.csv"), "magyar,angol\nkutya,dog\n");
  // A valid pairs file, so the same unreachable endpoint now gives status 3.
  WriteWhole(folder.File("pairs.csv"), "hungarian,english,group\nkutya,dog,Állatok\n");
  // The port of the environment's web server, used to build a CGI path that does not exist and
  // gets a 404.
  const std::string port = EnvValue("GLOSSIX_TEST_PORT");
  // A number near the top of the int32 range that the test rows are taken not to reach.
  const std::string missing = "2147483000";

  // AddGroupTwiceInCapitals swaps "Hibák" (six bytes, since á takes two) for "HIBÁK" and keeps the
  // unique suffix; the refusal quotes the stored spelling, so add-group compares names ignoring
  // case.
  const std::vector<ErrorCase> cases = {
      {"GetMissingRow", {"get", missing, "HU"}, 1, "no expression row id 2147483000 HU"},
      {"DeleteMissingRow", {"delete", missing, "EN"}, 1, "no expression row id 2147483000 EN"},
      {"ModifyMissingRow", {"modify", missing, "HU", "x"}, 1, "no expression row id 2147483000 HU"},
      {"ModifyMissingRowWithGroup", {"modify", missing, "HU", "--group", gid, "x"}, 1, "no expression row"},
      {"RenameMissingGroup", {"rename-group", missing, "x"}, 1, "no group has the number 2147483000"},
      {"AddExistingRow", {"add", "--id", id, "--group", gid, "--lang", "HU", "x"}, 1,
       "id " + id + " HU exists already (modify changes it)"},
      {"AddToUnknownGroup", {"add", "--group", "Nincs ilyen csoport", "--lang", "HU", "x"}, 1,
       "no group is named \"Nincs ilyen csoport\""},
      {"ListUnknownGroup", {"list", "--group", "Nincs ilyen csoport"}, 1, "no group is named"},
      {"AddGroupTwice", {"add-group", groupName}, 1, "group " + gid + " has the name \"" + groupName + "\" already"},
      {"AddGroupTwiceInCapitals", {"add-group", "HIBÁK" + groupName.substr(std::string("Hibák").size())}, 1,
       "group " + gid + " has the name \"" + groupName + "\" already"},
      {"Unreachable", {"--endpoint", "http://127.0.0.1:1/soap/IGlossixService", "groups"}, 3,
       "Couldn't connect to server - URL:http://127.0.0.1:1/soap/IGlossixService - SOAPAction:"},
      {"NotFound", {"--endpoint", "http://127.0.0.1:" + port + "/cgi-bin/nothing.cgi/soap", "get", "1", "HU"}, 3,
       "Not Found (404) - 'http://127.0.0.1:" + port + "/cgi-bin/nothing.cgi/soap'"},
      {"NotHttp", {"--endpoint", "ftp://127.0.0.1/x", "groups"}, 2,
       "Invalid url 'ftp://127.0.0.1/x' - only supports 'http' and 'https' schemes"},
      {"ImportUnusableHeaderBeforeAnyCall",
       {"--endpoint", "http://127.0.0.1:1/soap", "import", folder.File("header.csv")}, 2,
       "line 1: the header \"magyar,angol\" names neither layout"},
      {"ImportUnreachable", {"--endpoint", "http://127.0.0.1:1/soap", "import", folder.File("pairs.csv")}, 3,
       "Couldn't connect to server - URL:http://127.0.0.1:1/soap - SOAPAction:"},
      {"ImportMissingFile", {"import", folder.File("none.csv")}, 2,
       "cannot read " + folder.File("none.csv") + ": No such file or directory"},
      {"ExportToMissingFolder", {"export", "-o", folder.File("no/such/folder.csv")}, 2,
       "cannot write " + folder.File("no/such/folder.csv")},
      {"UsageError", {"get", "1"}, 2, "LANG is required"},
  };
  // Each case must print nothing on standard output and exactly one line on standard error
  // starting with "glossix: " and the expected text.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult r = Glossix(endpoint, c.args);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("glossix: " + c.message, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // The failed export to a missing folder must not create that folder.
  EXPECT_FALSE(std::filesystem::exists(folder.File("no")));
}

TEST(CliCommands, AFaultIsReportedWithItsText) {
  // A server of its own, because deleting its database would break every other test on a shared
  // one.
  ScratchServer server(ScratchServer::kEmpty);
  ASSERT_EQ(Glossix(server.Endpoint(), {"groups"}).exitStatus, 0);
  // The first call succeeded, so the fault of the second comes from the missing database; the
  // service's text, which names the file, is passed on with status 1.
  std::filesystem::remove(server.Database());
  const CommandResult r = Glossix(server.Endpoint(), {"groups"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("glossix: the service reported: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("dictionary.fdb"), std::string::npos) << "the server's reason: " << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(CliExport, ImportWithUpdateIntoAnEmptyDatabaseGivesBackTheSameRows) {
  ScratchServer source(ScratchServer::kSampleData);
  ScratchServer target(ScratchServer::kEmpty);
  CliFolder folder;
  // Texts that test the file format and the text chains beside the sample's Hungarian letters.
  const std::string tricky = Trimmed(Glossix(source.Endpoint(), {"add-group", "Vegyes, \"idézőjel\" 😀"}).out);
  ASSERT_FALSE(tricky.empty());
  // Leading and trailing spaces and a tab must survive unstripped, a CR LF must stay inside one
  // field, and four-byte characters must pass.
  for (const std::string& text : {std::string("vessző, \"idézet\" és\nsortörés"), std::string("  szóközök \t tab  "),
                                  std::string("CR LF\r\nközött"), std::string("őŐűŰ €𝄞😀")}) {
    // "--" ends the options, so a text is never taken as one.
    const CommandResult r = Glossix(source.Endpoint(), {"add", "--group", tricky, "--lang", "HU", "--", text});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
  }
  // Group 42 has no group row; the export writes the bare number, and the copy must keep it.
  ASSERT_EQ(Glossix(source.Endpoint(), {"add", "--group", "42", "--lang", "EN", "a group number without a group"}).exitStatus, 0);

  const CommandResult exported = Glossix(source.Endpoint(), {"export", "-o", folder.File("backup.csv")});
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  const std::string backup = ReadWhole(folder.File("backup.csv"));
  // Every record ends in CR LF, the header included, and one text holds a CR of its own, so the
  // records are the CRs less two: 20 rows give 22 CRs. Line breaks inside the other texts are bare
  // LF and not counted.
  const size_t rows = static_cast<size_t>(std::count(backup.begin(), backup.end(), '\r')) - 2;  // header, the CR LF text
  ASSERT_EQ(rows, StoredRows(source.Endpoint()).size());

  // Four parallel jobs store the rows, yet the copy's export must still equal the backup byte for
  // byte, ids included.
  const CommandResult imported = Glossix(target.Endpoint(), {"import", folder.File("backup.csv"), "--update",
                                                             "--create-groups", "--jobs", "4"});
  EXPECT_EQ(imported.exitStatus, 0) << imported.err;
  EXPECT_EQ(imported.out, std::to_string(rows) + " lines: " + std::to_string(rows) +
                              " added, 0 updated, 0 skipped, 0 failed; 5 groups added\n");
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(StoredRows(target.Endpoint()), StoredRows(source.Endpoint()));
  const CommandResult again = Glossix(target.Endpoint(), {"export"});
  EXPECT_EQ(again.out, backup) << "the export of the copy equals the backup byte for byte";

  // The same in TSV, over what is stored now: nothing to change.
  ASSERT_EQ(Glossix(source.Endpoint(), {"export", "-o", folder.File("backup.tsv")}).exitStatus, 0);
  const std::string tsv = ReadWhole(folder.File("backup.tsv"));
  EXPECT_EQ(tsv.rfind("id\tgroup\tlang\texpression\n", 0), 0u);
  // Everything is stored now, so every line is skipped; with no group added the summary ends
  // without the groups part.
  const CommandResult rerun =
      Glossix(target.Endpoint(), {"import", "-", "--update", "--create-groups"}, WithInput(tsv));
  EXPECT_EQ(rerun.exitStatus, 0) << rerun.err;
  EXPECT_EQ(rerun.out, std::to_string(rows) + " lines: 0 added, 0 updated, " + std::to_string(rows) +
                           " skipped, 0 failed\n");
  EXPECT_EQ(StoredRows(target.Endpoint()), StoredRows(source.Endpoint()));
}

TEST(CliExport, ForSpreadsheetPutsAnApostropheBeforeFormulasAndTheDefaultKeepsTexts) {
  const std::string endpoint = TestEnvEndpoint();
  // A group name starting with "=" counts as a formula for the spreadsheet export.
  const std::string group = Unique("=Képlet");
  const std::string gid = Trimmed(Glossix(endpoint, {"add-group", group}).out);
  ASSERT_FALSE(gid.empty());
  const std::string id = Trimmed(Glossix(endpoint, {"add", "--group", gid, "--lang", "HU", "=1+2"}).out);
  // "-5 degrees" starts with a dash, so "--" keeps it from being taken as an option.
  ASSERT_EQ(Glossix(endpoint, {"add", "--id", id, "--group", gid, "--lang", "EN", "--", "-5 degrees"}).exitStatus, 0);

  const CommandResult exact = Glossix(endpoint, {"export"});
  EXPECT_EQ(exact.exitStatus, 0) << exact.err;
  // The default export leaves texts starting with "=" or "-" untouched.
  EXPECT_NE(exact.out.find("\r\n" + id + "," + group + ",EN,-5 degrees\r\n" + id + "," + group + ",HU,=1+2\r\n"),
            std::string::npos);
  const CommandResult sheet = Glossix(endpoint, {"export", "--for-spreadsheet"});
  EXPECT_EQ(sheet.exitStatus, 0) << sheet.err;
  // --for-spreadsheet puts an apostrophe before the group name and both texts, each starting with
  // "=" or "-"; ids, languages and the header are unchanged.
  EXPECT_NE(sheet.out.find("\r\n" + id + ",'" + group + ",EN,'-5 degrees\r\n" + id + ",'" + group + ",HU,'=1+2\r\n"),
            std::string::npos);
  EXPECT_EQ(sheet.out.rfind("id,group,lang,expression\r\n", 0), 0u);
}

TEST(CliImport, PairsWithHungarianLettersQuotedFieldsAndMalformedLines) {
  ScratchServer server(ScratchServer::kEmpty);
  CliFolder folder;
  const std::string file = folder.File("pairs.csv");
  WriteWhole(file,
             "Hungarian,English,Group\r\n"                                       // 1
             "árvíztűrő tükörfúrógép,flood-proof mirror drill,Szerszámok\r\n"   // 2
             "\"alma, piros\",\"red apple,\nfrom the tree\",Gyümölcsök\r\n"     // 3-4
             "körte,pear\r\n"                                                    // 5: two fields
             "őszibarack,peach,Gyümölcsök\r\n"                                   // 6
             "\"csúnya\"x,ugly,Gyümölcsök\r\n"                                   // 7: text after a quote
             "szilva,plum,Gyümölcsök");                                          // 8: no final line break

  const CommandResult first = Glossix(server.Endpoint(), {"import", file, "--create-groups"});
  EXPECT_EQ(first.exitStatus, 1) << "a line failed";
  EXPECT_EQ(first.out, "6 lines: 4 added, 0 updated, 0 skipped, 2 failed; 2 groups added\n");
  EXPECT_EQ(first.err,
            "line 5: expected 3 fields, found 2\n"
            "line 7: malformed record: a quote inside an unquoted field, or text after a closing quote\n");

  // Every text in this file is unique, so each maps to the id and group of its row.
  const std::set<StoredRow> stored = StoredRows(server.Endpoint());
  ASSERT_EQ(stored.size(), 8u);
  std::map<std::string, std::pair<int32_t, std::string>> byText;  // text -> id, group
  for (const auto& [id, lang, group, text] : stored) byText[text] = {id, group};
  ASSERT_TRUE(byText.count("alma, piros") && byText.count("red apple,\nfrom the tree"));
  EXPECT_EQ(byText["alma, piros"], byText["red apple,\nfrom the tree"]) << "one id for the pair";
  EXPECT_EQ(byText["alma, piros"].second, "Gyümölcsök");
  EXPECT_EQ(byText["árvíztűrő tükörfúrógép"].second, "Szerszámok");
  EXPECT_NE(byText["őszibarack"].first, byText["szilva"].first);

  // Four jobs this time: the four good pairs are skipped, the two bad lines fail with the same
  // messages, and no group is added.
  const CommandResult second = Glossix(server.Endpoint(), {"import", file, "--create-groups", "--jobs", "4"});
  EXPECT_EQ(second.exitStatus, 1);
  EXPECT_EQ(second.out, "6 lines: 0 added, 0 updated, 4 skipped, 2 failed\n");
  EXPECT_EQ(second.err, first.err);
  EXPECT_EQ(StoredRows(server.Endpoint()), stored) << "a second run adds nothing";
}

TEST(CliImport, AHalfStoredPairIsCompletedUnderItsId) {
  ScratchServer server(ScratchServer::kEmpty);
  ASSERT_EQ(Glossix(server.Endpoint(), {"add-group", "Állatok"}).exitStatus, 0);
  // The Hungarian row is stored alone, so the import must add only the English row under this id.
  const std::string id = Trimmed(Glossix(server.Endpoint(), {"add", "--group", "Állatok", "--lang", "HU", "kutya"}).out);
  const CommandResult r = Glossix(server.Endpoint(), {"import", "-"},
                                  WithInput("hungarian\tenglish\tgroup\nkutya\tdog\tÁllatok\n"));
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // Completing half a pair counts as one line added; the TSV header chooses the tab layout.
  EXPECT_EQ(r.out, "1 line: 1 added, 0 updated, 0 skipped, 0 failed\n");
  EXPECT_EQ(StoredText(server.Endpoint(), std::stoi(id), "EN"), "dog");
  EXPECT_EQ(StoredRows(server.Endpoint()).size(), 2u);
}

TEST(CliImport, StoredRowsAreSkippedAndReportedOrUpdated) {
  ScratchServer server(ScratchServer::kSampleData);
  // Each record gives an id, a group, a language and a text; a record with an empty id gets a new
  // id on import.
  const std::string rows =
      "id,group,lang,expression\n"
      "1,Állatok,HU,kutyus\n"      // 2: sample text "kutya"
      "1,Állatok,EN,dog\n"         // 3: as stored
      "100,Új csoport,HU,új\n"     // 4: group missing
      ",Állatok,EN,puppy\n";       // 5: new id
  const CommandResult keep = Glossix(server.Endpoint(), {"import", "-"}, WithInput(rows));
  EXPECT_EQ(keep.exitStatus, 1);
  EXPECT_EQ(keep.out, "4 lines: 1 added, 0 updated, 2 skipped, 1 failed\n");
  EXPECT_EQ(keep.err,
            "line 2: skipped: id 1 HU is stored with another text (--update replaces it)\n"
            "line 4: no group is named \"Új csoport\" (--create-groups adds it)\n");
  EXPECT_EQ(StoredText(server.Endpoint(), 1, "HU"), "kutya");

  const CommandResult update =
      Glossix(server.Endpoint(), {"import", "-", "--update", "--create-groups"}, WithInput(rows));
  EXPECT_EQ(update.exitStatus, 0) << update.err;
  EXPECT_EQ(update.out, "4 lines: 1 added, 1 updated, 2 skipped, 0 failed; 1 group added\n");
  EXPECT_EQ(update.err, "");
  EXPECT_EQ(StoredText(server.Endpoint(), 1, "HU"), "kutyus");
  EXPECT_EQ(StoredText(server.Endpoint(), 100, "HU"), "új");
}

TEST(CliImport, ProgressBarOnlyWhenStandardErrorIsATerminal) {
  ScratchServer server(ScratchServer::kEmpty);
  std::string pairs = "hungarian,english,group\n";
  // Twelve pairs on twelve lines, all in one new group.
  for (int i = 1; i <= 12; ++i) pairs += "szó " + std::to_string(i) + ",word " + std::to_string(i) + ",Szavak\n";
  CommandOptions terminal = WithInput(pairs);
  // Only a terminal on standard error turns the bar on.
  terminal.errIsTerminal = true;
  const CommandResult drawn = Glossix(server.Endpoint(), {"import", "-", "--create-groups", "--jobs", "2"}, terminal);
  EXPECT_EQ(drawn.exitStatus, 0) << drawn.err;
  EXPECT_EQ(drawn.out, "12 lines: 12 added, 0 updated, 0 skipped, 0 failed; 1 group added\n");
  // A finished bar is 24 "#" marks followed by the line count.
  EXPECT_NE(drawn.err.find("\r[########################]  12/12 lines  "), std::string::npos) << drawn.err;
  // The bar also shows a rate per second and the time left.
  EXPECT_NE(drawn.err.find("/s  0:00 left"), std::string::npos) << drawn.err;
  // The last four bytes are CR, ESC, "[" and "K", which return to the start of the line and clear
  // it.
  EXPECT_EQ(drawn.err.substr(drawn.err.size() - 4), "\r\033[K") << "the bar is cleared at the end";

  // The plain run of the same import (all stored now) writes nothing on a pipe.
  const CommandResult plain = Glossix(server.Endpoint(), {"import", "-"}, WithInput(pairs));
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_EQ(plain.err, "");
}

TEST(CliImport, ALineRefusedAsTooLargeFailsAloneAndTheRestIsImported) {
  ScratchServer server(ScratchServer::kEmpty);
  server.AddSetting("MaxRequestSize", "4096");
  const std::string pairs = "hungarian,english,group\n"
                            "alma,apple,Gyümölcsök\n" +                      // 2
                            std::string(5000, 'x') + ",long,Gyümölcsök\n"    // 3: a request over 4096 bytes
                            "körte,pear,Gyümölcsök\n"                        // 4
                            "szilva,plum,Gyümölcsök\n";                      // 5
  const CommandResult first =
      Glossix(server.Endpoint(), {"import", "-", "--create-groups", "--jobs", "2"}, WithInput(pairs));
  EXPECT_EQ(first.exitStatus, 1) << first.err;
  // The three other pairs are stored, six rows, and the one refused line makes the status 1.
  EXPECT_EQ(first.out, "4 lines: 3 added, 0 updated, 0 skipped, 1 failed; 1 group added\n");
  EXPECT_EQ(first.err, "line 3: the service refused the line as too large (HTTP status 413)\n");
  EXPECT_EQ(StoredRows(server.Endpoint()).size(), 6u);

  const CommandResult again = Glossix(server.Endpoint(), {"import", "-"}, WithInput(pairs));
  EXPECT_EQ(again.exitStatus, 1) << again.err;
  EXPECT_EQ(again.out, "4 lines: 0 added, 0 updated, 3 skipped, 1 failed\n") << "a re-run gets past the line";
  EXPECT_EQ(again.err, first.err);
}

TEST(CliImport, LinesThatAreNotUtf8TextFailAloneAndLatin1IsReadWhenAsked) {
  using namespace std::string_literals;
  ScratchServer server(ScratchServer::kEmpty);
  const std::string utf8 =
      "hungarian,english,group\n"
      "alma,apple,Gyümölcs\n"              // 2
      "k\xF6rte,pear,Gyümölcs\n"           // 3: a Latin-1 letter
      "al\0ma,apple pie,Gyümölcs\n"        // 4
      "szilva,plum,Gyümölcs\n"s;           // 5
  const CommandResult r = Glossix(server.Endpoint(), {"import", "-", "--create-groups"}, WithInput(utf8));
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  EXPECT_EQ(r.out, "4 lines: 2 added, 0 updated, 0 skipped, 2 failed; 1 group added\n");
  // Columns count bytes from 1: k is column 1 and the byte 0xF6 column 2; in "al", NUL the NUL is
  // column 3.
  EXPECT_EQ(r.err,
            "line 3: the text is not valid UTF-8 (byte 0xF6 at column 2); use --encoding latin1 for a Latin-1 file\n"
            "line 4: the text holds a NUL byte at column 3\n");
  EXPECT_EQ(StoredRows(server.Endpoint()).size(), 4u);

  // Read as Latin-1, the group bytes become "Gyümölcs" in UTF-8 and match the stored group, so no
  // --create-groups is needed.
  const CommandResult latin1 = Glossix(server.Endpoint(), {"import", "-", "--encoding", "latin1"},
                                       WithInput("hungarian,english,group\nk\xF6rte,pear,Gy\xFCm\xF6lcs\n"));
  EXPECT_EQ(latin1.exitStatus, 0) << latin1.err;
  EXPECT_EQ(latin1.out, "1 line: 1 added, 0 updated, 0 skipped, 0 failed\n") << "the group's name matches too";
  std::set<std::string> stored;
  // Group and text are joined by "/" to compare all six rows in one set.
  for (const auto& [id, lang, group, text] : StoredRows(server.Endpoint())) stored.insert(group + "/" + text);
  EXPECT_EQ(stored, (std::set<std::string>{"Gyümölcs/alma", "Gyümölcs/apple", "Gyümölcs/szilva", "Gyümölcs/plum",
                                           "Gyümölcs/körte", "Gyümölcs/pear"}));
}

TEST(CliImport, AServiceGoneMidwayStopsTheImportWithStatusThree) {
  ScratchServer server(ScratchServer::kEmpty);
  std::string pairs = "hungarian,english,group\n";
  // Two thousand pairs make the import long enough to be stopped part way through.
  for (int i = 1; i <= 2000; ++i) pairs += "szó " + std::to_string(i) + ",word " + std::to_string(i) + ",Szavak\n";
  // Stops the web server once the import has finished a pair or more: with two
  // workers, eight inserts in the log mean one worker has begun its second pair.
  std::thread stopper([&] {
    // The 60-second deadline makes the thread stop the server and end even if the log never shows
    // eight inserts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      const std::string log = ReadWhole(server.Log());
      size_t inserts = 0;
      // The search goes on one byte after each match, so every occurrence in the log is counted.
      for (size_t at = 0; (at = log.find("insert into expressions", at)) != std::string::npos; ++at) ++inserts;
      if (inserts >= 8 || std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    server.Stop();
  });
  const CommandResult r = Glossix(server.Endpoint(), {"import", "-", "--create-groups", "--jobs", "2"}, WithInput(pairs));
  // Joining before the checks makes sure the server is stopped.
  stopper.join();
  EXPECT_EQ(r.exitStatus, 3);
  // At least one line must be added and at least one left not done; failed lines may be any
  // number, and the status is 3.
  EXPECT_TRUE(std::regex_match(
      r.out, std::regex("2000 lines: [1-9][0-9]* added, 0 updated, 0 skipped, [0-9]+ failed, [1-9][0-9]* not done; "
                        "1 group added\n")))
      << r.out;
  // Failed lines may write earlier messages, so only the last one is checked for the endpoint's
  // URL and the hint to run the import again.
  const std::string last = r.err.substr(r.err.rfind("glossix: "));
  EXPECT_NE(last.find("URL:" + server.Endpoint()), std::string::npos) << r.err;
  EXPECT_TRUE(last.ends_with(" (import stopped; run it again to finish)\n")) << r.err;
}

}  // namespace
}  // namespace glossix::test
