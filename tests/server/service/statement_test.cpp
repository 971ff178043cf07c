// The statement facility over the client library: named markers, text read
// back, binding, rows and columns, rows affected, the one transaction, the
// SQL dialect and the database's error texts. Runs on databases of its own.
#include <gtest/gtest.h>
#include <ibase.h>

#include <functional>

#include "server/service/FbDatabase.h"
#include "server/service/FbError.h"
#include "server/service/FbQuery.h"
#include "server/service/FbTransaction.h"
#include "server/service/SqlMarkers.h"
#include "tests/server/service/ServiceTestEnv.h"

namespace glossix::test {
namespace {

using namespace glossix::service;

// Each case gives SQL with named markers, the text the cases expect back with one ? per marker,
// and the names in the order they stand. Markers inside quotes or comments, or starting with a
// digit, stay as written. Names keep their case, so :B and :b are listed apart.
TEST(SqlMarkers, NamedMarkersBecomePositionalInTheirOrder) {
  struct Case {
    const char* sql;
    const char* text;
    std::vector<std::string> markers;
  } cases[] = {
      {"insert into t (a,b) values (:ID,:GNAME)", "insert into t (a,b) values (?,?)", {"ID", "GNAME"}},
      {"update t set b=:B where a=:A and c=:b", "update t set b=? where a=? and c=?", {"B", "A", "b"}},
      {"select ':X', \":Y\", 'it''s :Z' from t where a=:A", "select ':X', \":Y\", 'it''s :Z' from t where a=?", {"A"}},
      {"select a -- :NOT\nfrom t /* :NOR */ where b=:B$1", "select a -- :NOT\nfrom t /* :NOR */ where b=?", {"B$1"}},
      {"select a from t where b=:_x1 and c = :9", "select a from t where b=? and c = :9", {"_x1"}},
      {"select 1 from rdb$database", "select 1 from rdb$database", {}},
      {"select ':open", "select ':open", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // The last case has an unclosed quote, and the whole rest of the text is expected back
    // unchanged, with no markers.
    PositionalSql p = ToPositionalMarkers(c.sql);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.markers, c.markers);
  }
}

// A connection to a database of the test's own, made by isql-fb.
class Statements : public ::testing::Test {
 protected:
  // Each test gets a fresh database with three rows. Row 3 holds the text '42' in b, so a text
  // column can be read as an integer. Column n is left null in every row.
  void SetUp() override {
    file_ = dir_.Path() + "/statements.fdb";
    CreateDatabase(file_,
                   "create table t (a integer not null primary key, b varchar(10), n integer);\n"
                   "insert into t (a, b) values (1, 'one');\ninsert into t (a, b) values (2, 'two');\n"
                   "insert into t (a, b) values (3, '42');\n");
    Connect();
  }

  // The query and the transaction hold references to the current database, so they are reset
  // before database_ is replaced. The transaction is made the database's default before the query
  // is built. Connecting itself starts no transaction.
  void Connect() {
    ServiceSettings settings = EmbeddedSettings(dir_.Path() + "/unused.log", file_);
    ExportFirebirdEnvironment(settings);
    query_.reset();
    transaction_.reset();
    database_ = std::make_unique<TFbDatabase>(settings.clientLibrary);
    database_->SetDatabaseName(file_);
    database_->SetCredentials("SYSDBA", "");
    transaction_ = std::make_unique<TFbTransaction>(*database_);
    database_->SetDefaultTransaction(transaction_.get());
    query_ = std::make_unique<TFbQuery>(*database_);
    database_->Connect();
  }

  // Ends the transaction as closing does, then detaches.
  void Disconnect() {
    // As the transaction test shows, ending the transaction this way commits its writes, so they
    // survive the detach.
    transaction_->EndForDisconnect();
    query_->Unprepare();
    database_->Disconnect();
  }

  // `where` must begin with a space, e.g. " where a = 20". This replaces whatever text query_ held
  // and closes it afterwards.
  int32_t Count(const std::string& where = "") {
    query_->SetText({"select count(*) from t" + where});
    query_->Open();
    int32_t n = query_->FirstField().AsInteger();
    query_->Close();
    return n;
  }

  TempDir dir_;
  std::string file_;
  std::unique_ptr<TFbDatabase> database_;
  std::unique_ptr<TFbTransaction> transaction_;
  std::unique_ptr<TFbQuery> query_;
};

// SetText takes one string per line, and Text puts CRLF after every line, the last included. Names
// are matched without regard to case: the marker :A is found as "a", and column b as "B".
TEST_F(Statements, TextIsReadBackAsLinesWithCrLf) {
  query_->SetText({"select *", " from t", "where a=:A"});
  EXPECT_EQ(query_->Text(), "select *\r\n from t\r\nwhere a=:A\r\n");
  query_->ParamByName("a").SetInteger(2);
  query_->Open();
  EXPECT_EQ(query_->FieldByName("B").AsString(), "two");
}

TEST_F(Statements, ParametersAreFoundByNameAndBoundWhereverTheyStand) {
  // :Id and :ID are one parameter by name, so a single SetInteger(1) binds both places. That
  // selects a = 1 and a = 1 + 1 = 2.
  query_->SetText({"select a from t where a = :Id or a = :ID + 1 order by a"});
  query_->ParamByName("iD").SetInteger(1);
  query_->Open();
  std::vector<int32_t> seen;
  for (; !query_->Eof(); query_->Next()) seen.push_back(query_->FieldByName("a").AsInteger());
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
  try {
    query_->ParamByName("missing");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Parameter \"missing\" not found");
  }
}

// Eof is true before Open. Next at the end keeps Eof true, and First goes back to row a = 1.
// Opening new text that finds no rows gives Eof at once.
TEST_F(Statements, RowsAreWalkedFromFirstToEnd) {
  query_->SetText({"select a, b from t order by a"});
  EXPECT_TRUE(query_->Eof());  // not open
  query_->Open();
  std::vector<std::string> seen;
  while (!query_->Eof()) {
    seen.push_back(query_->FieldByName("b").AsString());
    query_->Next();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "42"}));
  query_->Next();  // past the end stays there
  EXPECT_TRUE(query_->Eof());
  query_->First();
  ASSERT_FALSE(query_->Eof());
  EXPECT_EQ(query_->FirstField().AsInteger(), 1);
  query_->SetText({"select a from t where a < 0"});
  query_->Open();
  EXPECT_TRUE(query_->Eof());
}

TEST_F(Statements, ColumnsReadAsIntegerOrTextAndNullAsZeroOrEmpty) {
  // In row 3, a reads as the text "3" and b's '42' reads as 42. The null n reads as 0 or "", and
  // only IsNull tells null apart from those values.
  query_->SetText({"select a, b, n, cast(null as varchar(5)) as nt from t where a = 3"});
  query_->Open();
  EXPECT_EQ(query_->FieldByName("A").AsString(), "3");
  EXPECT_EQ(query_->FieldByName("b").AsInteger(), 42);
  EXPECT_EQ(query_->FieldByName("N").AsInteger(), 0);
  EXPECT_EQ(query_->FieldByName("n").AsString(), "");
  EXPECT_EQ(query_->FieldByName("NT").AsString(), "");
  EXPECT_TRUE(query_->FieldByName("nt").IsNull());
  query_->SetText({"select b from t where a = 1"});
  query_->Open();
  // In row 1, b is 'one', which is not a number, so AsInteger throws. An unknown column name
  // throws the general Exception.
  EXPECT_THROW(query_->FieldByName("b").AsInteger(), EConvertError);
  EXPECT_THROW(query_->FieldByName("nosuch"), Exception);
}

// RowsAffected is -1 when nothing is prepared and for a select. The cases run in order on the
// three rows: a < 3 hits rows 1 and 2, the insert adds row 10, and a >= 3 then deletes rows 3 and
// 10, which makes 2.
TEST_F(Statements, RowsAffectedCountsTheRowsOfTheStatementKind) {
  EXPECT_EQ(query_->RowsAffected(), -1);  // nothing prepared
  struct Case {
    std::vector<std::string> text;
    int rows;
  } cases[] = {
      {{"update t set n = 1 where a < 3"}, 2},
      {{"update t set n = 1 where a < 0"}, 0},
      {{"insert into t (a, b) values (10, 'ten')"}, 1},
      {{"delete from t where a >= 3"}, 2},
      {{"select a from t"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text[0]);
    query_->SetText(c.text);
    query_->ExecSQL();
    EXPECT_EQ(query_->RowsAffected(), c.rows);
    query_->Close();
  }
}

TEST_F(Statements, OneTransactionSeesItsWritesAndIsCommittedOnlyAtDisconnect) {
  EXPECT_FALSE(transaction_->Active());  // connecting starts none
  query_->SetText({"insert into t (a, b) values (20, 'twenty')"});
  query_->ExecSQL();
  EXPECT_TRUE(transaction_->Active());
  EXPECT_EQ(Count(" where a = 20"), 1);  // a read after the write, same transaction

  // Objects dropped without closing: the transaction is rolled back.
  query_.reset();
  transaction_.reset();
  database_.reset();
  // The new connection does not see row 20, because dropping the objects did not commit it.
  Connect();
  EXPECT_EQ(Count(" where a = 20"), 0);

  query_->SetText({"insert into t (a, b) values (21, 'twenty-one')"});
  query_->ExecSQL();
  // Disconnect ends the transaction first, and the reconnect finds row 21, so that write was
  // committed.
  Disconnect();
  Connect();
  EXPECT_EQ(Count(" where a = 21"), 1);
}

// The error code tells kinds of failure apart; the message stays the database's.
TEST_F(Statements, ADatabaseErrorCarriesTheDatabasesErrorCode) {
  // Returns the code of the EDatabaseError that the action throws, or 0 if it throws none. Any
  // other exception passes through.
  auto codeOf = [](const std::function<void()>& action) -> int64_t {
    try {
      action();
    } catch (const EDatabaseError& e) {
      return e.ErrorCode();
    }
    return 0;
  };
  EXPECT_EQ(codeOf([&] {
              // Row a = 1 already exists, so the insert breaks the primary key.
              query_->SetText({"insert into t (a, b) values (1, 'again')"});
              query_->ExecSQL();
            }),
            isc_unique_key_violation);
  EXPECT_EQ(codeOf([&] {
              query_->SetText({"select * from nosuch"});
              query_->Open();
            }),
            isc_dsql_error);
  EXPECT_EQ(codeOf([&] {
              // These settings name no database; SetDatabaseName then points at a file that does
              // not exist, so attaching fails with an I/O error.
              TFbDatabase missing(EmbeddedSettings(dir_.Path() + "/unused.log").clientLibrary);
              missing.SetDatabaseName(dir_.Path() + "/missing.fdb");
              missing.SetCredentials("SYSDBA", "");
              missing.Connect();
            }),
            isc_io_error);
}

TEST_F(Statements, ADatabaseErrorCarriesTheLibraryLines) {
  query_->SetText({"select * from nosuch"});
  try {
    query_->Open();
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    // The library's status lines are joined with CRLF, with none after the last line.
    EXPECT_STREQ(e.what(), "Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\nNOSUCH\r\nAt line 1, column 15");
    EXPECT_EQ(e.ErrorCode(), isc_dsql_error);
  }
  // A failed preparation leaves no statement behind and the query usable.
  for (int i = 0; i < 50; ++i) {
    query_->SetText({"select * from nosuch"});
    EXPECT_THROW(query_->Open(), EDatabaseError);
  }
  // The monitoring table lists this attachment's statements. A bound of 2 means the 50 failed
  // preparations have not piled up.
  query_->SetText({"select count(*) from mon$statements where mon$attachment_id = current_connection"});
  query_->Open();
  EXPECT_LE(query_->FirstField().AsInteger(), 2);
}

// A database made by default has dialect 3. CreateDatabase with 1 makes a dialect-1 file. Pointing
// file_ at it and calling Connect replaces the connection, and SqlDialect then reports 1.
TEST_F(Statements, StatementsUseTheDatabasesDialectWhenItIsLower) {
  EXPECT_EQ(database_->SqlDialect(), 3);
  std::string old = dir_.Path() + "/dialect1.fdb";
  CreateDatabase(old, "create table d (x integer);", 1);
  file_ = old;
  Connect();
  EXPECT_EQ(database_->SqlDialect(), 1);
  // Dialect 1 reads a double-quoted text as a string, not as a name.
  query_->SetText({"select cast(\"text\" as varchar(10)) from rdb$database"});
  query_->Open();
  EXPECT_EQ(query_->FirstField().AsString(), "text");
}

}  // namespace
}  // namespace glossix::test
