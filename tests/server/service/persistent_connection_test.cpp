// The persistent connection of a FastCGI worker, in-process against a real
// embedded database of the test's own: one attach for many calls, each call
// committed at its end, a statement error that ends only its call, and a
// connection that the database took away (its attachment deleted from
// another connection) attached anew within the call that finds it, with a
// fault only when that second attach fails too.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "server/service/FbDatabase.h"
#include "server/service/FbQuery.h"
#include "server/service/FbTransaction.h"
#include "server/service/GlossixService.h"
#include "server/service/PersistentConnection.h"
#include "tests/server/service/ServiceTestEnv.h"

namespace glossix::test {
namespace {

using service::TGlossixService;
using service::TPersistentConnection;

const std::string kAttach = "create connection...\r\nconnected.\r\n";
const std::string kDetach = "close connection...\r\ndisconnected.\r\n";
const std::string kSelectWord = "new query: select expression,gid from expressions where id=:ID and lang=:LANG\r\n\r\n";

std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PersistentConnectionTest : public testing::Test {
 protected:
  void SetUp() override {
    database_ = dir_.Path() + "/dictionary.fdb";
    log_ = dir_.Path() + "/cgi.log";
    CreateDatabase(database_, ReadWholeFile(std::string(GLOSSIX_SOURCE_DIR) + "/packaging/share/schema.sql") +
                                  ReadWholeFile(std::string(GLOSSIX_SOURCE_DIR) + "/packaging/share/sample-data.sql"));
    connection_ = std::make_unique<TPersistentConnection>(EmbeddedSettings(log_, database_));
  }
  void TearDown() override {
    if (connection_) connection_->Detach();
  }

  // A call as the endpoint makes it: a fresh service object over the connection.
  TGlossixService Service() { return TGlossixService(*connection_); }
  // A reader with a connection of its own, logging elsewhere.
  TGlossixService Reader() { return TGlossixService(EmbeddedSettings(dir_.Path() + "/reader.log", database_)); }
  // What the log gained since the last call of this function.
  std::string NewLog() {
    std::string all = ReadWholeFile(log_);
    std::string added = all.substr(logSeen_);
    logSeen_ = all.size();
    return added;
  }
  // The statements that other attachments hold prepared, read from the
  // monitoring tables through a connection of its own.
  int32_t StatementsOfOthers() {
    service::ServiceSettings settings = EmbeddedSettings(dir_.Path() + "/reader.log", database_);
    service::TFbDatabase database(settings.clientLibrary);
    database.SetDatabaseName(database_);
    database.SetCredentials("SYSDBA", "");
    service::TFbTransaction transaction(database);
    database.SetDefaultTransaction(&transaction);
    service::TFbQuery query(database);
    database.Connect();
    query.SetText({"select count(*) from mon$statements where mon$attachment_id <> current_connection"});
    query.Open();
    int32_t count = query.FirstField().AsInteger();
    query.Unprepare();
    transaction.EndForDisconnect();
    database.Disconnect();
    return count;
  }
  // Deletes every other attachment of the database, as an administrator would.
  void KillOtherAttachments() {
    ASSERT_EQ(RunEmbeddedIsql("connect '" + database_ + "' user 'SYSDBA';\n"
                              "delete from mon$attachments where mon$attachment_id <> current_connection;\n"
                              "commit;\n"),
              0);
  }

  TempDir dir_;
  std::string database_;
  std::string log_;
  size_t logSeen_ = 0;
  std::unique_ptr<TPersistentConnection> connection_;
};

TEST_F(PersistentConnectionTest, AttachesOnceForAllCallsAndDetachesAtTheEnd) {
  std::vector<std::function<void(TGlossixService&)>> calls = {
      [](TGlossixService& s) { EXPECT_TRUE(s.addGroup(u"g")); },
      [](TGlossixService& s) { s.modifyGroup(1, u"g2"); },
      [](TGlossixService& s) { EXPECT_TRUE(s.addExpression(-1, "HU", 1, u"e")); },
      [](TGlossixService& s) { s.modifyExpression(1, "HU", 1, u"e"); },
      [](TGlossixService& s) { EXPECT_FALSE(s.getGroups().empty()); },
      [](TGlossixService& s) { s.getWordById(1, "HU"); },
      [](TGlossixService& s) { EXPECT_FALSE(s.getWordsByGroupId(-1, "").empty()); },
      [](TGlossixService& s) { s.deleteWord(1000000000, "HU"); },
  };
  for (int round = 0; round < 2; ++round) {
    for (auto& call : calls) {
      TGlossixService service = Service();
      call(service);
    }
  }
  std::string log = NewLog();
  EXPECT_EQ(log.substr(0, kAttach.size()), kAttach);
  EXPECT_EQ(Count(log, "create connection..."), 1u);
  EXPECT_EQ(Count(log, "connected."), 1u);
  EXPECT_EQ(Count(log, "close connection..."), 0u);
  EXPECT_EQ(Count(log, "new query: "), 16u);
  EXPECT_TRUE(connection_->Attached());

  connection_->Detach();
  EXPECT_FALSE(connection_->Attached());
  EXPECT_EQ(NewLog(), kDetach);
}

// Each statement text is prepared once for the connection: calls after the
// first run what the first prepared.
TEST_F(PersistentConnectionTest, KeepsEachStatementPreparedForTheNextCalls) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Service().getWordById(1, "HU"));
    EXPECT_EQ(Service().getGroups().size(), 4u);
    EXPECT_EQ(Service().getWordsByGroupId(1, "HU").size(), 3u);
    EXPECT_EQ(Service().getWordsByGroupId(-1, "EN").size(), 11u);
  }
  EXPECT_EQ(StatementsOfOthers(), 4);
  connection_->Detach();
  EXPECT_EQ(StatementsOfOthers(), 0);
}

TEST_F(PersistentConnectionTest, EveryCallIsCommittedAtItsEnd) {
  server::TExpressionPtr added = Service().addExpression(-1, "EN", 2, u"persistent");
  ASSERT_TRUE(added);
  server::TExpressionPtr seen = Reader().getWordById(added->id, "EN");
  ASSERT_TRUE(seen) << "the row must be visible to another connection before the worker detaches";
  EXPECT_EQ(seen->value, "persistent");

  ASSERT_TRUE(Service().modifyExpression(added->id, "EN", 3, u"changed"));
  EXPECT_EQ(Reader().getWordById(added->id, "EN")->value, "changed");
  EXPECT_TRUE(Service().deleteWord(added->id, "EN"));
  EXPECT_FALSE(Reader().getWordById(added->id, "EN"));
  // A call reads what it wrote before, and what others wrote in between.
  server::TExpressionPtr other = Reader().addExpression(-1, "HU", 2, u"other");
  ASSERT_TRUE(other);
  EXPECT_TRUE(Service().getWordById(other->id, "HU"));
}

TEST_F(PersistentConnectionTest, AStatementErrorEndsOnlyItsCall) {
  ASSERT_TRUE(Service().getWordById(1, "HU"));
  NewLog();
  // The sample data holds row 1 in Hungarian: the key refuses a second one.
  EXPECT_FALSE(Service().addExpression(1, "HU", 1, u"again"));
  std::string log = NewLog();
  EXPECT_NE(log.find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos) << log;
  EXPECT_EQ(log.find("connection"), std::string::npos) << log;

  server::TExpressionPtr row = Service().getWordById(1, "HU");
  ASSERT_TRUE(row);
  EXPECT_NE(row->value, "again");
  EXPECT_EQ(NewLog(), kSelectWord);
}

TEST_F(PersistentConnectionTest, ALostConnectionIsAttachedAnewWithinTheCallThatFindsIt) {
  ASSERT_TRUE(Service().getWordById(1, "HU"));
  NewLog();
  KillOtherAttachments();

  server::TExpressionPtr row = Service().getWordById(1, "HU");
  ASSERT_TRUE(row) << NewLog();
  EXPECT_EQ(row->id, 1);
  EXPECT_EQ(NewLog(), kDetach + kAttach + kSelectWord);
  // The new attachment serves the calls that follow.
  EXPECT_TRUE(Service().getWordById(1, "HU"));
  EXPECT_EQ(NewLog(), kSelectWord);
}

TEST_F(PersistentConnectionTest, WhenTheSecondAttachFailsTooTheCallFailsAndTheNextOneTriesAgain) {
  ASSERT_TRUE(Service().getWordById(1, "HU"));
  NewLog();
  KillOtherAttachments();
  const std::string away = database_ + ".away";
  ASSERT_EQ(std::rename(database_.c_str(), away.c_str()), 0);

  std::string error = ErrorOf([&] { Service().getWordById(1, "HU"); });
  EXPECT_EQ(error.rfind("I/O error during \"open\" operation for file \"" + database_ + "\"", 0), 0u) << error;
  EXPECT_EQ(NewLog(), kDetach + "create connection...\r\n" + kDetach);
  EXPECT_FALSE(connection_->Attached());

  ASSERT_EQ(std::rename(away.c_str(), database_.c_str()), 0);
  EXPECT_TRUE(Service().getWordById(1, "HU"));
  EXPECT_EQ(NewLog(), kAttach + kSelectWord);
}

}  // namespace
}  // namespace glossix::test
