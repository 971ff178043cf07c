// What a call answers when its changes do not reach the database, and when
// the log cannot take its last entry after they did. A database trigger
// refuses commits while a flag row exists (as a full volume or a constraint
// checked at commit would); a file size limit on the program makes the log
// take "close connection..." and refuse "disconnected.". Both through the
// real program: a CGI process per call, and a FastCGI worker that keeps its
// connection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/CgiRun.h"
#include "tests/support/FastCgiRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/SoapCalls.h"

namespace glossix::test {
namespace {

// Refuses every commit while `refuse_commits` has a row, except in a session
// that asked to be let through (the one that sets and clears the flag).
const std::string kRefusingTrigger = R"(
create table refuse_commits (reason varchar(40));
create exception commit_refused 'commits are refused here';
commit;
set term ^ ;
create trigger refuse_marked_commits on transaction commit as
begin
  if (rdb$get_context('USER_SESSION', 'LET_THROUGH') is null and exists (select 1 from refuse_commits)) then
    exception commit_refused;
end^
set term ; ^
)";

struct Call {
  const char* name;
  std::string operation;
  std::string arguments;
  bool changesRows;
};

// Each operation once; the sample data has expression 1 in HU and group 1.
std::vector<Call> Calls() {
  return {
      {"addGroup", "addGroup", StringArgument("name", "Refused group"), true},
      {"modifyGroup", "modifyGroup", IntArgument("id", 1) + StringArgument("name", "Refused name"), true},
      {"addExpression", "addExpression",
       IntArgument("id", -1) + StringArgument("lang", "EN") + IntArgument("gid", 1) + StringArgument("expression", "refused"), true},
      {"modifyExpression", "modifyExpression",
       IntArgument("id", 1) + StringArgument("lang", "HU") + IntArgument("gid", 1) + StringArgument("expression", "refused"), true},
      {"deleteWord", "deleteWord", IntArgument("id", 1) + StringArgument("lang", "HU"), true},
      {"getGroups", "getGroups", "", false},
      {"getWordById", "getWordById", IntArgument("id", 1) + StringArgument("lang", "HU"), false},
      {"getWordsByGroupId", "getWordsByGroupId", IntArgument("gid", -1) + StringArgument("lang", ""), false},
  };
}

class CommitFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    database_ = dir_.Path() + "/dictionary.fdb";
    log_ = dir_.Path() + "/cgi.log";
    settings_ = dir_.Path() + "/glossix.conf";
    CreateDatabase(database_, ReadWholeFile(std::string(GLOSSIX_SOURCE_DIR) + "/packaging/share/schema.sql") +
                                  ReadWholeFile(std::string(GLOSSIX_SOURCE_DIR) + "/packaging/share/sample-data.sql") +
                                  kRefusingTrigger);
    std::ofstream(settings_) << "DatabaseName=" << database_ << "\nUserName=SYSDBA\nLogFile=" << log_
                             << "\nFirebirdRoot=" << EnvValue("GLOSSIX_TEST_FIREBIRD_ROOT")
                             << "\nFirebirdLock=" << EnvValue("GLOSSIX_TEST_FIREBIRD_LOCK") << "\n";
  }

  void RefuseCommits(bool refuse) {
    ASSERT_EQ(RunEmbeddedIsql("connect '" + database_ + "' user 'SYSDBA';\n"
                              "select rdb$set_context('USER_SESSION', 'LET_THROUGH', 1) from rdb$database;\n" +
                              std::string(refuse ? "insert into refuse_commits values ('test');\n"
                                                 : "delete from refuse_commits;\n") +
                              "commit;\n"),
              0);
  }

  // The dictionary's rows as one text, read by isql with commits let through.
  std::string Rows() {
    const std::string out = dir_.Path() + "/rows.txt";
    const std::string command = "FIREBIRD='" + EnvValue("GLOSSIX_TEST_FIREBIRD_ROOT") + "' FIREBIRD_LOCK='" +
                                EnvValue("GLOSSIX_TEST_FIREBIRD_LOCK") + "' isql-fb -q -ch UTF8 '" + database_ +
                                "' -user SYSDBA > '" + out + "' <<'SQL'\n"
                                "select id, groupname from groups order by id;\n"
                                "select id, lang, gid, expression from expressions order by id, lang;\n"
                                "SQL";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadWholeFile(out);
  }

  CgiEnv Request(const Call& call) const {
    const std::string body = RequestEnvelope(call.operation, call.arguments);
    return {{"REQUEST_METHOD", "POST"},          {"SERVER_PROTOCOL", "HTTP/1.1"},
            {"PATH_INFO", "/soap/IGlossixService"}, {"CONTENT_TYPE", "text/xml"},
            {"CONTENT_LENGTH", std::to_string(body.size())},
            {"HTTP_SOAPACTION", "\"" + kServiceNamespace + "#" + call.operation + "\""}};
  }
  CgiResult RunCall(const Call& call, const std::string& binary = GLOSSIX_SERVER_BIN) const {
    CgiEnv env = Request(call);
    env["GLOSSIX_SETTINGS"] = settings_;
    return RunCgi(env, RequestEnvelope(call.operation, call.arguments), binary);
  }

  TempDir dir_;
  std::string database_, log_, settings_;
};

TEST_F(CommitFailureTest, AChangeWhoseCommitFailsIsAFaultAndAReadKeepsItsResult) {
  const std::string before = Rows();
  RefuseCommits(true);
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.name);
    const size_t logBefore = ReadWholeFile(log_).size();
    CgiResult r = RunCall(call);
    const std::string log = ReadWholeFile(log_).substr(logBefore);
    if (call.changesRows) {
      EXPECT_EQ(r.Status(), "200 OK");  // a fault of the call, as every error of a call
      EXPECT_NE(r.Body().find("<faultstring>"), std::string::npos) << r.output;
      EXPECT_NE(r.Body().find("commits are refused here"), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.Body().find("<faultstring>"), std::string::npos) << r.output;
      EXPECT_NE(r.Body().find(call.operation + "Response"), std::string::npos) << r.output;
    }
    // The refusal and the rollback are logged inside the connection's frame.
    const size_t close = log.find("close connection...\r\n");
    const size_t refused = log.find("commits are refused here");
    const size_t rolledBack = log.find("rolled back.\r\n");
    ASSERT_NE(refused, std::string::npos) << log;
    EXPECT_LT(close, refused) << log;
    EXPECT_LT(refused, rolledBack) << log;
    EXPECT_LT(rolledBack, log.find("disconnected.\r\n")) << log;
  }
  RefuseCommits(false);
  EXPECT_EQ(Rows(), before);  // no answered change without its row, no row without an answer
}

TEST_F(CommitFailureTest, AWorkerWithAPersistentConnectionAnswersTheSame) {
  const std::string before = Rows();
  FastCgiWorker worker({{"GLOSSIX_SETTINGS", settings_}, {"GLOSSIX_CONNECTION_MODE", "PersistentConnection"}},
                       dir_.Path());
  const Call add = Calls()[2];
  const Call read = Calls()[5];
  ASSERT_EQ(add.operation, "addExpression");
  RefuseCommits(true);
  for (int i = 0; i < 3; ++i) {
    FastCgiAnswer a = worker.Request(Request(add), RequestEnvelope(add.operation, add.arguments));
    EXPECT_NE(a.result.output.find("commits are refused here"), std::string::npos) << a.result.output;
  }
  FastCgiAnswer r = worker.Request(Request(read), RequestEnvelope(read.operation, read.arguments));
  EXPECT_NE(r.result.output.find("getGroupsResponse"), std::string::npos) << r.result.output;
  RefuseCommits(false);
  EXPECT_EQ(Rows(), before);
  // The connection is still good: the next change is stored and answered.
  FastCgiAnswer stored = worker.Request(Request(add), RequestEnvelope(add.operation, add.arguments));
  EXPECT_NE(stored.result.output.find("addExpressionResponse"), std::string::npos) << stored.result.output;
  EXPECT_NE(Rows().find("refused"), std::string::npos);
}

// The program under a file size limit that ends the log right after "close
// connection...": the log is made large (a sparse file) so that the limit
// lies far beyond the database file, which the embedded engine writes too.
TEST_F(CommitFailureTest, AStoredChangeIsAnsweredWhenTheLogCannotTakeItsLastEntry) {
  const Call add = Calls()[2];
  constexpr off_t kLogStart = off_t{64} << 20;
  ASSERT_LT(std::filesystem::file_size(database_), static_cast<uintmax_t>(kLogStart / 4));
  { std::ofstream created(log_, std::ios::binary); }
  std::filesystem::resize_file(log_, kLogStart);
  const std::string insert = "new query: insert into expressions (id,gid,lang,expression) values "
                             "(:ID,:GID,:LANG,:EXP)\r\n\r\n";
  const off_t limit = kLogStart + static_cast<off_t>(std::string("create connection...\r\nconnected.\r\n").size() +
                                                     insert.size() +
                                                     std::string("close connection...\r\n").size());
  const std::string wrapper = dir_.Path() + "/limited-server";
  std::ofstream(wrapper) << "#!/bin/bash\ntrap '' XFSZ\nexec prlimit --fsize=" << limit << " '"
                         << GLOSSIX_SERVER_BIN << "'\n";
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);

  CgiResult r = RunCall(add, wrapper);
  EXPECT_NE(r.Body().find("addExpressionResponse"), std::string::npos) << r.output;
  EXPECT_EQ(r.Body().find("<faultstring>"), std::string::npos) << r.output;
  EXPECT_NE(r.errors.find("glossixServer: Cannot write file"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("\"disconnected.\" not written"), std::string::npos) << r.errors;
  std::ifstream file(log_, std::ios::binary);
  file.seekg(kLogStart);
  const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(log, "create connection...\r\nconnected.\r\n" + insert + "close connection...\r\n");
  EXPECT_NE(Rows().find("refused"), std::string::npos);  // the row the answer names is stored
}

}  // namespace
}  // namespace glossix::test
