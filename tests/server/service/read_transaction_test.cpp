// Reads through a FastCGI worker that keeps its connection write nothing to
// the database: they take no transaction number (the database's next one,
// read from an attachment of the test's own, stays where it was) and the
// worker's attachment writes no page; yet each read sees what another
// attachment committed just before it. The database is on a private
// Firebird server of the test's own (scripts/firebird-instance.sh), so that
// nothing else moves its counters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "server/service/FbDatabase.h"
#include "server/service/FbQuery.h"
#include "server/service/FbTransaction.h"
#include "server/service/GlossixService.h"
#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/FastCgiRun.h"
#include "tests/support/SoapCalls.h"

namespace glossix::test {
namespace {

struct Read {
  std::string operation;
  std::string arguments;
};

// The three reads; the sample data has expression 1 in HU in group 1.
const std::vector<Read> kReads = {
    {"getGroups", ""},
    {"getWordsByGroupId", IntArgument("gid", 1) + StringArgument("lang", "EN")},
    {"getWordById", IntArgument("id", 1) + StringArgument("lang", "HU")},
};

class ReadTransactionTest : public testing::Test {
 protected:
  void SetUp() override {
    server_ = dir_.Path() + "/firebird";
    password_ = LineValue(CommandOutput(Script("start")), "FIREBIRD_INSTANCE_PASSWORD");
    database_ = LineValue(CommandOutput(Script("dictionary")), "FIREBIRD_INSTANCE_DATABASE");
    ASSERT_FALSE(password_.empty() || database_.empty());
    settings_ = dir_.Path() + "/glossix.conf";
    std::ofstream(settings_) << "DatabaseName=" << database_ << "\nUserName=SYSDBA\nPassword=" << password_
                             << "\nLogFile=" << dir_.Path() << "/cgi.log\n";
    observer_ = std::make_unique<service::TFbDatabase>(Settings().clientLibrary);
    observer_->SetDatabaseName(database_);
    observer_->SetCredentials("SYSDBA", password_);
    observer_->Connect();
  }
  void TearDown() override {
    if (observer_) observer_->Disconnect();
    std::system((Script("stop") + " >/dev/null 2>&1").c_str());
  }

  std::string Script(const std::string& action) const {
    return std::string(GLOSSIX_SOURCE_DIR) + "/scripts/firebird-instance.sh " + action + " '" + server_ + "'";
  }
  // Settings for an attachment of the test's own.
  service::ServiceSettings Settings() const {
    service::ServiceSettings s;
    s.databaseName = database_;
    s.userName = "SYSDBA";
    s.password = password_;
    s.logFile = dir_.Path() + "/other.log";
    return s;
  }

  // The answer's body of one call through the worker.
  std::string Call(FastCgiWorker& worker, const std::string& operation, const std::string& arguments) {
    const std::string body = RequestEnvelope(operation, arguments);
    FastCgiAnswer answer = worker.Request(
        {{"REQUEST_METHOD", "POST"},
         {"SERVER_PROTOCOL", "HTTP/1.1"},
         {"PATH_INFO", "/soap/IGlossixService"},
         {"CONTENT_TYPE", "text/xml"},
         {"CONTENT_LENGTH", std::to_string(body.size())},
         {"HTTP_SOAPACTION", "\"" + kServiceNamespace + "#" + operation + "\""}},
        body);
    EXPECT_TRUE(answer.complete);
    EXPECT_NE(answer.result.output.find(operation + "Response"), std::string::npos) << answer.result.output;
    return answer.result.Body();
  }

  // The database's next transaction number, asked without a transaction.
  int64_t NextTransaction() {
    const char items[] = {isc_info_next_transaction, isc_info_end};
    char info[32] = {};
    ISC_STATUS_ARRAY status;
    observer_->Api().database_info(status, observer_->Handle(), sizeof items, items, sizeof info, info);
    EXPECT_FALSE(status[0] == 1 && status[1] != 0);
    EXPECT_EQ(info[0], isc_info_next_transaction);
    const int length = static_cast<unsigned char>(info[1]) | (static_cast<unsigned char>(info[2]) << 8);
    int64_t value = 0;
    for (int i = length - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(info[3 + i]);
    return value;
  }

  // The pages that the other attachments have written, from the monitoring tables.
  int64_t PageWritesOfOthers() {
    service::TFbTransaction transaction(*observer_, service::TFbTransaction::Access::kReadOnly);
    service::TFbQuery query(*observer_);
    query.SetTransaction(&transaction);
    query.SetText({"select cast(coalesce(sum(i.mon$page_writes), 0) as integer) from mon$attachments a "
                   "join mon$io_stats i on i.mon$stat_id = a.mon$stat_id "
                   "where a.mon$attachment_id <> current_connection"});
    query.Open();
    const int64_t writes = query.FirstField().AsInteger();
    query.Unprepare();
    transaction.Commit();
    return writes;
  }

  TempDir dir_;
  std::string server_, password_, database_, settings_;
  std::unique_ptr<service::TFbDatabase> observer_;
};

TEST_F(ReadTransactionTest, ReadsTakeNoTransactionNumberAndWriteNoPage) {
  FastCgiWorker worker({{"GLOSSIX_SETTINGS", settings_}, {"GLOSSIX_CONNECTION_MODE", "PersistentConnection"}},
                       dir_.Path());
  // The first read attaches and starts what the reads share.
  for (const Read& read : kReads) Call(worker, read.operation, read.arguments);
  const int64_t writesBefore = PageWritesOfOthers();
  const int64_t before = NextTransaction();
  for (int round = 0; round < 10; ++round) {
    for (const Read& read : kReads) Call(worker, read.operation, read.arguments);
  }
  EXPECT_EQ(NextTransaction(), before);
  EXPECT_EQ(PageWritesOfOthers(), writesBefore);

  // A change through the same worker does take one (the counter is read right).
  const int64_t beforeChange = NextTransaction();
  Call(worker, "addGroup", StringArgument("name", "counted"));
  EXPECT_GT(NextTransaction(), beforeChange);
}

TEST_F(ReadTransactionTest, AReadSeesWhatAnotherAttachmentCommittedJustBefore) {
  FastCgiWorker worker({{"GLOSSIX_SETTINGS", settings_}, {"GLOSSIX_CONNECTION_MODE", "PersistentConnection"}},
                       dir_.Path());
  for (const Read& read : kReads) Call(worker, read.operation, read.arguments);

  service::TGlossixService other(Settings());
  ASSERT_TRUE(other.addGroup(u"Fresh group"));
  EXPECT_NE(Call(worker, "getGroups", "").find("Fresh group"), std::string::npos);
  ASSERT_TRUE(other.addExpression(-1, "EN", 1, u"fresh word"));
  EXPECT_NE(Call(worker, "getWordsByGroupId", IntArgument("gid", 1) + StringArgument("lang", "EN")).find("fresh word"),
            std::string::npos);
  ASSERT_TRUE(other.modifyExpression(1, "HU", 1, u"changed word"));
  EXPECT_NE(Call(worker, "getWordById", IntArgument("id", 1) + StringArgument("lang", "HU")).find("changed word"), std::string::npos);
}

}  // namespace
}  // namespace glossix::test
