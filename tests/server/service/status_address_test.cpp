// The status address (<program>/status), which a monitor or a load balancer
// polls: 200 "OK" while the database answers, 503 with the reason while its
// Firebird server is stopped or the settings cannot be read, never cached and
// never in the operation log. The real program as a CGI process and as a
// FastCGI worker with a persistent connection, over a Firebird server of the
// test's own (scripts/firebird-instance.sh) that the test stops; and the
// answer as the environment's web servers deliver it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/FastCgiRun.h"
#include "tests/support/HttpClient.h"
#include "tests/support/SoapCalls.h"

namespace glossix::test {
namespace {

// Longer than any answer here; an answer that arrives at all came before it
// (a request at its deadline ends its process with nothing written).
constexpr const char* kRequestTimeout = "20";

CgiEnv Request(const std::string& method, const std::string& path, const std::string& body = "") {
  CgiEnv env{{"REQUEST_METHOD", method}, {"SERVER_PROTOCOL", "HTTP/1.1"}, {"PATH_INFO", path}};
  if (!body.empty()) {
    env["CONTENT_TYPE"] = "text/xml";
    env["CONTENT_LENGTH"] = std::to_string(body.size());
    env["HTTP_SOAPACTION"] = "\"" + kServiceNamespace + "#getGroups\"";
  }
  return env;
}

struct Mode {
  const char* name;
  bool fastcgi;  // a FastCGI worker with a persistent connection, else a CGI process per request
};
void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class StatusAddress : public testing::TestWithParam<Mode> {
 protected:
  // Starts the Firebird server of the test's own and writes the settings for its database.
  void StartServer() {
    server_ = dir_.Path() + "/firebird";
    const std::string password = LineValue(CommandOutput(Script("start")), "FIREBIRD_INSTANCE_PASSWORD");
    const std::string database = LineValue(CommandOutput(Script("dictionary")), "FIREBIRD_INSTANCE_DATABASE");
    ASSERT_FALSE(password.empty() || database.empty());
    std::ofstream(settings_) << "DatabaseName=" << database << "\nUserName=SYSDBA\nPassword=" << password
                             << "\nLogFile=" << log_ << "\nRequestTimeout=" << kRequestTimeout
                             << "\nConnectionMode=PersistentConnection\n";
  }
  void TearDown() override {
    worker_.reset();
    if (!server_.empty()) std::system((Script("stop") + " >/dev/null 2>&1").c_str());
  }

  std::string Script(const std::string& action) const {
    return std::string(GLOSSIX_SOURCE_DIR) + "/scripts/firebird-instance.sh " + action + " '" + server_ + "'";
  }

  // One request to the program in this test's mode, with `settings` as its settings file.
  CgiResult Ask(const CgiEnv& request, const std::string& body = "", const std::string& settings = "") {
    const CgiEnv process{{"GLOSSIX_SETTINGS", settings.empty() ? settings_ : settings}};
    if (!GetParam().fastcgi) {
      CgiEnv env = request;
      env.insert(process.begin(), process.end());
      return RunCgi(env, body);
    }
    if (!worker_) worker_ = std::make_unique<FastCgiWorker>(process, dir_.Path());
    FastCgiAnswer answer = worker_->Request(request, body);
    EXPECT_TRUE(answer.complete);
    EXPECT_TRUE(worker_->Running());
    answer.result.exitStatus = 0;
    return answer.result;
  }

  // GET and HEAD of /status answer `status` with `body`, as plain text never cached.
  void ExpectStatus(const std::string& status, const std::string& body) {
    for (const char* method : {"GET", "HEAD"}) {
      SCOPED_TRACE(method);
      CgiResult answer = Ask(Request(method, "/status"));
      EXPECT_EQ(answer.exitStatus, 0) << answer.errors;
      EXPECT_EQ(answer.Status(), status);
      EXPECT_EQ(answer.Header("Content-Type"), "text/plain");
      EXPECT_EQ(answer.Header("Cache-Control"), "no-store");
      EXPECT_EQ(answer.Body(), body);
    }
  }

  TempDir dir_;
  std::string server_;
  std::string settings_ = dir_.Path() + "/glossix.conf";
  std::string log_ = dir_.Path() + "/cgi.log";
  std::unique_ptr<FastCgiWorker> worker_;
};

TEST_P(StatusAddress, AnswersOkWhileTheDatabaseAnswersAnd503WhileItsServerIsStopped) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  // A call first: a worker then holds its attachment, which the status uses.
  const std::string call = RequestEnvelope("getGroups", "");
  ASSERT_NE(Ask(Request("POST", "/soap/IGlossixService", call), call).Body().find("getGroupsResponse"),
            std::string::npos);
  const size_t logged = ReadWholeFile(log_).size();

  ExpectStatus("200 OK", "OK\n");
  ASSERT_EQ(std::system((Script("stop") + " >/dev/null").c_str()), 0);
  ExpectStatus("503 Service Unavailable", "database unreachable\n");
  ASSERT_EQ(std::system((Script("restart") + " >/dev/null").c_str()), 0);
  ExpectStatus("200 OK", "OK\n");

  EXPECT_EQ(ReadWholeFile(log_).size(), logged) << "the status was logged:\n" << ReadWholeFile(log_);
  // The asking left the worker able to serve: its call attaches anew.
  EXPECT_NE(Ask(Request("POST", "/soap/IGlossixService", call), call).Body().find("getGroupsResponse"),
            std::string::npos);
}

TEST_P(StatusAddress, SettingsThatCannotBeReadAnswer503) {
  CgiResult answer = Ask(Request("GET", "/status"), "", dir_.Path() + "/missing.conf");
  EXPECT_EQ(answer.Status(), "503 Service Unavailable");
  EXPECT_EQ(answer.Body(), "settings unreadable or invalid\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, StatusAddress,
                         testing::Values(Mode{"Cgi", false}, Mode{"PersistentFastCgi", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// As the environment's web servers deliver it, with its shared database up:
// HEAD without the body, and nothing that lets a cache keep it.
TEST(StatusAddressThroughWebServers, AnswersOkToGetAndHead) {
  for (const char* key : {"GLOSSIX_TEST_URL", "GLOSSIX_TEST_FASTCGI_URL", "GLOSSIX_TEST_APACHE_URL",
                          "GLOSSIX_TEST_APACHE_FCGID_URL"}) {
    for (const char* method : {"GET", "HEAD"}) {
      SCOPED_TRACE(std::string(key) + " " + method);
      HttpResult answer = HttpRequest(method, EnvValue(key) + "/status");
      EXPECT_EQ(answer.status, 200) << answer.error << answer.body;
      EXPECT_EQ(answer.Header("Content-Type"), "text/plain");
      EXPECT_EQ(answer.Header("Cache-Control"), "no-store");
      EXPECT_EQ(answer.body, std::string(method) == "GET" ? "OK\n" : "");
    }
  }
}

}  // namespace
}  // namespace glossix::test
