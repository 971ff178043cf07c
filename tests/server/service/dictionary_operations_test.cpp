// The eight dictionary operations against the test environment's embedded
// database: results, database changes and the exact operation log of the
// success, no-match and rejected-statement paths. Each test works on groups
// and expressions of its own, so tests may run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "contract/CodePage.h"
#include "server/service/GlossixService.h"
#include "tests/server/service/ServiceTestEnv.h"

namespace glossix::test {
namespace {

using server::TExpressionPtr;
using server::TGroupPtr;
using service::TGlossixService;

// Each statement text below is compared character for character with what the log records after
// "new query: ". Any change to the service's SQL must be made here too, or the exact log
// comparisons fail.
const std::string kInsertGroup = "insert into groups (id,groupname) values (:ID,:GNAME)";
const std::string kUpdateGroup = "update groups set groupname=:GNAME where id=:ID";
const std::string kInsertExpression =
    "insert into expressions (id,gid,lang,expression) values (:ID,:GID,:LANG,:EXP)";
const std::string kUpdateExpression =
    "update expressions set gid=:GID,expression=:EXP where id=:ID and lang=:LANG";
const std::string kSelectGroups = "select * from groups";
const std::string kSelectWord = "select expression,gid from expressions where id=:ID and lang=:LANG";
const std::string kDeleteWord = "delete from expressions where id=:ID and lang=:LANG";

// The database's messages for the rejections these tests provoke.
const std::string kMalformed = "Dynamic SQL Error\r\nSQL error code = -303\r\nMalformed string";
// Builds the message the tests expect for a value longer than its column. For a 101-byte name
// against a 100-long column, Truncation(100, 101) ends in "expected length 100, actual 101".
std::string Truncation(int expected, int actual) {
  return "Dynamic SQL Error\r\nSQL error code = -303\r\n"
         "arithmetic exception, numeric overflow, or string truncation\r\nstring right truncation\r\n"
         "expected length " + std::to_string(expected) + ", actual " + std::to_string(actual);
}

// A wide argument whose narrowing gives back exactly these bytes.
std::u16string W(const std::string& bytes) { return AnsiToWide(bytes); }

// The log as one connection writes it around the given middle entries.
std::string Call(std::vector<std::string> middle) {
  // Each service call opens and closes its own connection. So every expected log is these two
  // opening lines, then each middle entry followed by CRLF, then the two closing lines; Call({})
  // gives just the four fixed lines.
  std::string log = "create connection...\r\nconnected.\r\n";
  for (const std::string& entry : middle) log += entry + "\r\n";
  return log + "close connection...\r\ndisconnected.\r\n";
}
// A Query entry already ends in CRLF and Call adds another after it, so each logged statement is
// expected to be followed by an empty line.
std::string Query(const std::string& statement) { return "new query: " + statement + "\r\n"; }

// Each test gets its own temporary folder and log file, so taken_ starts at zero and no test sees
// another test's log lines.
class DictionaryOperations : public ::testing::Test {
 protected:
  // A fresh service object per call, as the endpoint makes them.
  TGlossixService Service() { return TGlossixService(EmbeddedSettings(logFile_)); }

  // What the log gained since the last call.
  std::string TakeLog() {
    // Reads the whole file and answers only the part after taken_. The min keeps substr from
    // throwing when the file is shorter than what was taken before; in that case the answer is
    // empty. Then taken_ moves to the current end, so the next call sees only newer lines.
    std::string all = ReadWholeFile(logFile_);
    std::string added = all.substr(std::min(taken_, all.size()));
    taken_ = all.size();
    return added;
  }

  // Creates a group and drops its log lines, so the caller's next TakeLog covers only the call
  // under test. On failure it records a non-fatal failure and answers -1, which callers then pass
  // on as a group id.
  int32_t NewGroup(const std::string& name) {
    TGroupPtr group = Service().addGroup(W(name));
    EXPECT_TRUE(group);
    TakeLog();
    return group ? group->id : -1;
  }

  // Like NewGroup, this drops the log of the add. It answers the pointer as is, so callers check
  // it with ASSERT_TRUE before using its id; an id of -1 asks for a new number.
  TExpressionPtr Add(int32_t id, const std::string& lang, int32_t gid, const std::string& text) {
    TExpressionPtr e = Service().addExpression(id, lang, gid, W(text));
    TakeLog();
    return e;
  }

  // dir_ must be declared before logFile_, because members are initialized in declaration order
  // and logFile_ reads dir_.Path().
  TempDir dir_;
  std::string logFile_ = dir_.Path() + "/cgi.log";
  size_t taken_ = 0;
};

// The first add passes -1 and gets a fresh number. The second passes that number with another
// language, so the two rows share one id and differ only in language. The third passes -1 again
// and must get a larger number than the first.
TEST_F(DictionaryOperations, AddExpressionWithNegativeIdTakesTheNextNumberAndASecondLanguageSharesIt) {
  int32_t gid = NewGroup("Gyümölcsök");
  TExpressionPtr hu = Service().addExpression(-1, "HU", gid, W("körte"));
  ASSERT_TRUE(hu);
  EXPECT_GT(hu->id, 11);  // past the sample data
  EXPECT_EQ(hu->gid, gid);
  EXPECT_EQ(hu->lang, "HU");
  EXPECT_EQ(hu->value, "körte");
  EXPECT_EQ(TakeLog(), Call({Query(kInsertExpression)}));

  TExpressionPtr en = Service().addExpression(hu->id, "EN", gid, W("pear"));
  ASSERT_TRUE(en);
  EXPECT_EQ(en->id, hu->id);
  EXPECT_EQ(TakeLog(), Call({Query(kInsertExpression)}));

  TExpressionPtr next = Add(-1, "HU", gid, "szilva");
  ASSERT_TRUE(next);
  EXPECT_GT(next->id, hu->id);

  // Each language row is read back on its own and must hold the text stored for it, so the two
  // rows stay separate. Each read logs exactly one select.
  for (auto [lang, text] : {std::pair{"HU", "körte"}, std::pair{"EN", "pear"}}) {
    SCOPED_TRACE(lang);
    TExpressionPtr read = Service().getWordById(hu->id, lang);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, hu->id);
    EXPECT_EQ(read->gid, gid);
    EXPECT_EQ(read->lang, lang);
    EXPECT_EQ(read->value, text);
    EXPECT_EQ(TakeLog(), Call({Query(kSelectWord)}));
  }
}

// Renaming keeps the id, so getGroups finds the group by that id and must show the new name rather
// than the old one.
TEST_F(DictionaryOperations, AddGroupAndRenameItAreSeenByGetGroups) {
  TGroupPtr group = Service().addGroup(W("Járművek"));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->group, "Járművek");
  EXPECT_EQ(TakeLog(), Call({Query(kInsertGroup)}));

  TGroupPtr renamed = Service().modifyGroup(group->id, W("Közlekedés"));
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->id, group->id);
  EXPECT_EQ(renamed->group, "Közlekedés");
  EXPECT_EQ(TakeLog(), Call({Query(kUpdateGroup)}));

  server::TArrayOfGroup groups = Service().getGroups();
  EXPECT_EQ(TakeLog(), Call({Query(kSelectGroups)}));
  auto found = std::find_if(groups.begin(), groups.end(), [&](const TGroupPtr& g) { return g->id == group->id; });
  ASSERT_NE(found, groups.end());
  EXPECT_EQ((*found)->group, "Közlekedés");
  // The sample groups are there too, with their Hungarian letters intact.
  auto sample = std::find_if(groups.begin(), groups.end(), [](const TGroupPtr& g) { return g->id == 3; });
  // find_if answers end when no group has id 3. The assertion stops the test before that iterator
  // would be dereferenced.
  ASSERT_NE(sample, groups.end());
  EXPECT_EQ((*sample)->group, "Időjárás");
}

// The row is created in one group and then moved to another with new text in a single update. The
// later read checks that the change reached the database, not only the returned object.
TEST_F(DictionaryOperations, ModifyExpressionMovesTheRowAndChangesItsText) {
  int32_t from = NewGroup("régi");
  int32_t to = NewGroup("új");
  TExpressionPtr added = Add(-1, "EN", from, "colour");
  ASSERT_TRUE(added);

  TExpressionPtr changed = Service().modifyExpression(added->id, "EN", to, W("color"));
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->id, added->id);
  EXPECT_EQ(changed->gid, to);
  EXPECT_EQ(changed->lang, "EN");
  EXPECT_EQ(changed->value, "color");
  EXPECT_EQ(TakeLog(), Call({Query(kUpdateExpression)}));

  TExpressionPtr read = Service().getWordById(added->id, "EN");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->gid, to);
  EXPECT_EQ(read->value, "color");
}

// Both rows share hu's id. Deleting with "HU" must remove only that row, so the HU read answers
// null while the EN read still finds "fridge".
TEST_F(DictionaryOperations, DeleteWordRemovesOneLanguageAndLeavesTheOther) {
  int32_t gid = NewGroup("törlés");
  TExpressionPtr hu = Add(-1, "HU", gid, "hűtő");
  ASSERT_TRUE(hu);
  ASSERT_TRUE(Add(hu->id, "EN", gid, "fridge"));

  EXPECT_TRUE(Service().deleteWord(hu->id, "HU"));
  EXPECT_EQ(TakeLog(), Call({Query(kDeleteWord)}));
  EXPECT_FALSE(Service().getWordById(hu->id, "HU"));
  TExpressionPtr en = Service().getWordById(hu->id, "EN");
  ASSERT_TRUE(en);
  EXPECT_EQ(en->value, "fridge");
}

// Each case checks that a call whose key matches nothing answers null or an empty array. The log
// must hold just the statement, with no error line before the closing lines.
TEST_F(DictionaryOperations, OperationsThatMatchNoRowAnswerEmptyAndLogNoError) {
  const int32_t missing = 2000000000;
  // Each case pairs a call that answers true when its result is empty with the statement the log
  // must show. The group-and-language select is written out in full, since it is built from
  // CRLF-joined parts rather than taken from a constant.
  struct Case {
    const char* name;
    std::function<bool(TGlossixService&)> answersEmpty;
    std::string statement;
  } cases[] = {
      {"modifyGroup", [&](TGlossixService& s) { return !s.modifyGroup(missing, W("x")); }, kUpdateGroup},
      {"modifyExpression", [&](TGlossixService& s) { return !s.modifyExpression(missing, "HU", 1, W("x")); },
       kUpdateExpression},
      {"getWordById", [&](TGlossixService& s) { return !s.getWordById(missing, "HU"); }, kSelectWord},
      {"deleteWord", [&](TGlossixService& s) { return !s.deleteWord(missing, "HU"); }, kDeleteWord},
      {"getWordsByGroupId",
       [&](TGlossixService& s) { return s.getWordsByGroupId(missing, "HU").empty(); },
       "select * from expressions\r\n where \r\ngid=:GID\r\n and \r\nlang=:LANG"},
  };
  // Every case gets a fresh service, and TakeLog runs after each one, so each case's log is
  // compared on its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGlossixService service = Service();
    EXPECT_TRUE(c.answersEmpty(service));
    EXPECT_EQ(TakeLog(), Call({Query(c.statement)}));
  }
}

// Each case makes the database refuse a statement: a value longer than its column, a duplicate
// key, or a language string that is not valid UTF-8. The call must answer empty, and the log must
// show the statement and the database's message before the connection closes.
TEST_F(DictionaryOperations, ARejectedStatementIsLoggedAndAnsweredEmpty) {
  int32_t gid = NewGroup("elutasítás");
  // row is the target of the duplicate-key and update cases. At the end it must still hold its
  // first text and group.
  TExpressionPtr row = Add(-1, "HU", gid, "eredeti");
  ASSERT_TRUE(row);
  // 101 and 251 are one more than the column lengths the expected messages name (100 and 250), so
  // each value overflows by exactly one.
  const std::string tooLongName(101, 'n');
  const std::string tooLongText(251, 't');
  // A lone 0xFF byte cannot occur in UTF-8, so each statement given it is expected to fail with
  // the malformed-string message.
  const std::string badUtf8 = "\xFF";
  struct Case {
    const char* name;
    std::function<bool(TGlossixService&)> answersEmpty;
    std::string statement;
    std::string message;
  } cases[] = {
      {"addGroup with a name too long", [&](TGlossixService& s) { return !s.addGroup(W(tooLongName)); },
       kInsertGroup, Truncation(100, 101)},
      {"modifyGroup with a name too long",
       [&](TGlossixService& s) { return !s.modifyGroup(gid, W(tooLongName)); }, kUpdateGroup,
       Truncation(100, 101)},
      {"addExpression with a key that exists",
       [&](TGlossixService& s) { return !s.addExpression(row->id, "HU", gid, W("másik")); }, kInsertExpression,
       "violation of PRIMARY or UNIQUE KEY constraint \"PK_EXPRESSIONS\" on table \"EXPRESSIONS\"\r\n"
       "Problematic key value is (\"ID\" = " + std::to_string(row->id) + ", \"LANG\" = 'HU')"},
      {"addExpression with a language too long",
       [&](TGlossixService& s) { return !s.addExpression(-1, "HUN", gid, W("x")); }, kInsertExpression,
       Truncation(2, 3)},
      {"modifyExpression with a text too long",
       [&](TGlossixService& s) { return !s.modifyExpression(row->id, "HU", gid, W(tooLongText)); },
       kUpdateExpression, Truncation(250, 251)},
      {"getWordById with bytes that are not UTF-8",
       [&](TGlossixService& s) { return !s.getWordById(row->id, badUtf8); }, kSelectWord, kMalformed},
      {"getWordsByGroupId with bytes that are not UTF-8",
       [&](TGlossixService& s) { return s.getWordsByGroupId(-1, badUtf8).empty(); },
       "select * from expressions\r\n where \r\nlang=:LANG", kMalformed},
      {"deleteWord with bytes that are not UTF-8",
       [&](TGlossixService& s) { return !s.deleteWord(row->id, badUtf8); }, kDeleteWord, kMalformed},
  };
  // The duplicate-key message embeds row->id. That is why the cases are built only after row has
  // been added.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGlossixService service = Service();
    EXPECT_TRUE(c.answersEmpty(service));
    EXPECT_EQ(TakeLog(), Call({Query(c.statement), c.message}));
  }
  // Nothing of the rejected statements reached the stored row.
  TExpressionPtr read = Service().getWordById(row->id, "HU");
  // The refused modifyGroup and modifyExpression must have left the group and the text as they
  // were.
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value, "eredeti");
  EXPECT_EQ(read->gid, gid);
}

// Four rows are added: a in HU and EN in this test's group, and zero in HU and EN in group 0. A
// group of -1 or an empty language leaves that filter out, as the expected statements show.
TEST_F(DictionaryOperations, GetWordsByGroupIdFiltersByGroupAndLanguage) {
  int32_t gid = NewGroup("szűrés");
  TExpressionPtr a = Add(-1, "HU", gid, "első");
  ASSERT_TRUE(a);
  ASSERT_TRUE(Add(a->id, "EN", gid, "first"));
  TExpressionPtr zero = Add(-1, "HU", 0, "nulla");
  ASSERT_TRUE(zero);
  ASSERT_TRUE(Add(zero->id, "EN", 0, "zero"));

  struct Case {
    int32_t gid;
    std::string lang;
    std::string statement;
    // mustHave lists only keys that must appear. Sample rows and other tests' rows may appear too,
    // so everyRow is what limits them.
    std::set<std::pair<int32_t, std::string>> mustHave;  // (id, lang)
    std::function<bool(const server::TExpression&)> everyRow;
  } cases[] = {
      {-1, "", "select * from expressions",
       {{a->id, "HU"}, {a->id, "EN"}, {zero->id, "HU"}, {zero->id, "EN"}, {1, "HU"}},
       [](const server::TExpression&) { return true; }},
      {0, "", "select * from expressions\r\n where \r\ngid=:GID",
       {{zero->id, "HU"}, {zero->id, "EN"}},
       [](const server::TExpression& e) { return e.gid == 0; }},
      {-1, "EN", "select * from expressions\r\n where \r\nlang=:LANG",
       {{a->id, "EN"}, {zero->id, "EN"}, {1, "EN"}},
       [](const server::TExpression& e) { return e.lang == "EN"; }},
      {gid, "HU", "select * from expressions\r\n where \r\ngid=:GID\r\n and \r\nlang=:LANG",
       {{a->id, "HU"}},
       [&](const server::TExpression& e) { return e.gid == gid && e.lang == "HU"; }},
  };
  // The statement has no order by, so the set built below checks which keys are present without
  // depending on row order.
  for (const Case& c : cases) {
    SCOPED_TRACE("gid " + std::to_string(c.gid) + ", lang \"" + c.lang + "\"");
    server::TArrayOfExpression rows = Service().getWordsByGroupId(c.gid, c.lang);
    EXPECT_EQ(TakeLog(), Call({Query(c.statement)}));
    std::set<std::pair<int32_t, std::string>> seen;
    for (const TExpressionPtr& e : rows) {
      EXPECT_TRUE(c.everyRow(*e)) << e->id << " " << e->lang;
      seen.insert({e->id, e->lang});
    }
    for (const auto& key : c.mustHave) EXPECT_TRUE(seen.count(key)) << key.first << " " << key.second;
  }
  // With both filters the answer is exactly the one row, with every field read.
  server::TArrayOfExpression exact = Service().getWordsByGroupId(gid, "EN");
  // With this test's own group and EN, only a's English row can match, so exactly one row is
  // expected.
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0]->id, a->id);
  EXPECT_EQ(exact[0]->gid, gid);
  EXPECT_EQ(exact[0]->lang, "EN");
  EXPECT_EQ(exact[0]->value, "first");
}

TEST_F(DictionaryOperations, Utf8TextIsStoredAsCharactersAndReadBackByteForByte) {
  // The text is given as byte escapes so the test does not depend on how the source file is
  // encoded.
  const std::string text = "t\xC5\xB1zolt\xC3\xB3";  // "tűzoltó" in UTF-8
  int32_t gid = NewGroup(text);
  TExpressionPtr added = Add(-1, "HU", gid, text);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->value, text);
  TExpressionPtr read = Service().getWordById(added->id, "HU");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value, text);

  // The database holds seven UTF8 characters in nine bytes, not nine characters.
  TempDir check;
  std::string out = check.Path() + "/out.txt";
  // A separate isql session prints char_length and octet_length joined by '/'. "7/9" shows the
  // column counts characters, with two of the seven taking two bytes each.
  ASSERT_EQ(RunEmbeddedIsql("connect '" + EnvValue("GLOSSIX_TEST_DATABASE") + "' user 'SYSDBA';\n"
                            "output '" + out + "';\n"
                            "select char_length(expression) || '/' || octet_length(expression) from expressions"
                            " where id = " + std::to_string(added->id) + " and lang = 'HU';\n"),
            0);
  EXPECT_NE(ReadWholeFile(out).find("7/9"), std::string::npos) << ReadWholeFile(out);
}

TEST_F(DictionaryOperations, NullColumnsReadAsZeroAndEmptyText) {
  int32_t gid = NewGroup("null");
  TExpressionPtr added = Add(-1, "HU", gid, "lesz null");
  ASSERT_TRUE(added);
  // isql nulls the text columns behind the service's back, and the commit makes that visible to
  // the service's next connection. The reads below must answer empty strings for these null
  // columns.
  ASSERT_EQ(RunEmbeddedIsql("connect '" + EnvValue("GLOSSIX_TEST_DATABASE") + "' user 'SYSDBA';\n"
                            "update expressions set expression = null where id = " + std::to_string(added->id) +
                            ";\nupdate groups set groupname = null where id = " + std::to_string(gid) +
                            ";\ncommit;\n"),
            0);
  TExpressionPtr read = Service().getWordById(added->id, "HU");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value, "");
  server::TArrayOfGroup groups = Service().getGroups();
  auto found = std::find_if(groups.begin(), groups.end(), [&](const TGroupPtr& g) { return g->id == gid; });
  ASSERT_NE(found, groups.end());
  EXPECT_EQ((*found)->group, "");
}

TEST_F(DictionaryOperations, GetGroupsOnAnEmptyTableAnswersAnEmptyArray) {
  // This service reads another database that has no groups; only the log file is shared with the
  // fixture.
  TGlossixService service(EmbeddedSettings(logFile_, EnvValue("GLOSSIX_TEST_EMPTY_DATABASE")));
  EXPECT_TRUE(service.getGroups().empty());
  EXPECT_EQ(TakeLog(), Call({Query(kSelectGroups)}));
}

TEST_F(DictionaryOperations, AColumnMissingWhileReadingKeepsTheRowsReadSoFar) {
  // A database whose tables lack the columns that the operations read last.
  std::string file = dir_.Path() + "/odd.fdb";
  // groups has only an id column and expressions has no lang column. Reading stops at the first
  // missing column, yet the row in progress is kept with an empty field. Of groups 7 and 8, only 7
  // comes back.
  CreateDatabase(file,
                 "create table groups (id integer);\n"
                 "insert into groups values (7);\ninsert into groups values (8);\n"
                 "create table expressions (id integer, gid integer, expression varchar(20));\n"
                 "insert into expressions values (5, 6, 'öt');\n");
  TGlossixService groupsService(EmbeddedSettings(logFile_, file));
  server::TArrayOfGroup groups = groupsService.getGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->id, 7);
  EXPECT_EQ(groups[0]->group, "");
  // The log shows the statement followed by the missing-column message. The column names appear in
  // the messages as the service asks for them.
  EXPECT_EQ(TakeLog(), Call({Query(kSelectGroups), "Column \"GroupName\" not found"}));

  TGlossixService wordsService(EmbeddedSettings(logFile_, file));
  server::TArrayOfExpression rows = wordsService.getWordsByGroupId(-1, "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->id, 5);
  EXPECT_EQ(rows[0]->gid, 6);
  EXPECT_EQ(rows[0]->value, "öt");
  EXPECT_EQ(rows[0]->lang, "");
  EXPECT_EQ(TakeLog(), Call({Query("select * from expressions"), "Column \"lang\" not found"}));
}

// A separate isql process reads the row after the service call has ended. Finding "durable" there
// shows the write was committed rather than left in an open transaction.
TEST_F(DictionaryOperations, WritesOfOneCallAreCommittedForTheNext) {
  int32_t gid = NewGroup("véglegesítés");
  TExpressionPtr added = Add(-1, "EN", gid, "durable");
  ASSERT_TRUE(added);
  // Read through a connection of another process.
  TempDir check;
  std::string out = check.Path() + "/out.txt";
  ASSERT_EQ(RunEmbeddedIsql("connect '" + EnvValue("GLOSSIX_TEST_DATABASE") + "' user 'SYSDBA';\n"
                            "output '" + out + "';\n"
                            "select expression from expressions where id = " + std::to_string(added->id) + ";\n"),
            0);
  EXPECT_NE(ReadWholeFile(out).find("durable"), std::string::npos);
}

// Calls the service through its generic invoker: argument slots are filled by index, and the
// result comes back as a ValueArray of records.
TEST_F(DictionaryOperations, ServiceObjectAnswersThroughTheInvoker) {
  // Operation 6 of the contract (getWordsByGroupId) with its decoded arguments.
  int32_t gid = NewGroup("hívás");
  ASSERT_TRUE(Add(-1, "HU", gid, "hívott"));
  const InterfaceInfo& intf = server::IGlossixServiceInfo();
  // Index 6 must match the contract's method order; any other index would call a different
  // operation with these arguments.
  TInvContext ctx(intf.methods[6]);
  ctx.Param(0) = gid;
  ctx.Param(1) = std::string("HU");
  TGlossixService service = Service();
  service.Invoke(intf, 6, ctx);
  const auto& rows = std::get<ValueArray>(ctx.Result());
  ASSERT_EQ(rows.size(), 1u);
  // dynamic_pointer_cast answers null when the record is not a TExpression, and the next assertion
  // catches that.
  auto row = std::dynamic_pointer_cast<server::TExpression>(std::get<RecordPtr>(rows[0]));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value, "hívott");
}

}  // namespace
}  // namespace glossix::test
