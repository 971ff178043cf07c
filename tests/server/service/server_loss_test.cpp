// FastCGI workers with persistent connections to a Firebird server of the
// test's own, run under valgrind's memory checker while that server is
// stopped (SIGTERM) and killed (SIGKILL) twenty times under load. A worker
// that finds its attachment lost drops the statements it keeps and detaches;
// the client library clears the handles of statements it could not drop
// when it lets the attachment go, so freeing them too early is a write into
// freed memory. That write comes from the uninstrumented client library,
// which the sanitizers do not see: valgrind does. Every worker must survive,
// answer normally once the server is back, and end without a memory error.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/FastCgiRun.h"
#include "tests/support/SoapCalls.h"

namespace glossix::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDisruptions = 20;
constexpr int kWorkers = 2;

struct Call {
  std::string operation;
  std::string body;
  std::string answer;  // what a normal answer holds
};

const Call kCalls[] = {
    {"getWordById", RequestEnvelope("getWordById", R"(<id xsi:type="xsd:int">1</id><lang xsi:type="xsd:string">HU</lang>)"),
     ">kutya</value>"},
    {"addExpression",
     RequestEnvelope("addExpression", R"(<id xsi:type="xsd:int">-1</id><lang xsi:type="xsd:string">EN</lang>)"
                               R"(<gid xsi:type="xsd:int">1</gid><expression xsi:type="xsd:string">x</expression>)"),
     "addExpressionResponse"},
    {"getGroups", RequestEnvelope("getGroups", ""), "getGroupsResponse"},
};

CgiEnv Params(const Call& call) {
  return {{"REQUEST_METHOD", "POST"},
          {"SERVER_PROTOCOL", "HTTP/1.1"},
          {"PATH_INFO", "/soap/IGlossixService"},
          {"CONTENT_TYPE", "text/xml"},
          {"CONTENT_LENGTH", std::to_string(call.body.size())},
          {"HTTP_SOAPACTION", "\"" + kServiceNamespace + "#" + call.operation + "\""}};
}

// The private Firebird server with its dictionary database.
class PrivateServer {
 public:
  explicit PrivateServer(const std::string& dir) : dir_(dir) {
    const std::string started = CommandOutput(Script("start"));
    password_ = LineValue(started, "FIREBIRD_INSTANCE_PASSWORD");
    database_ = LineValue(CommandOutput(Script("dictionary")), "FIREBIRD_INSTANCE_DATABASE");
  }
  ~PrivateServer() { std::system((Script("stop") + " >/dev/null 2>&1").c_str()); }
  bool Ready() const { return !password_.empty() && !database_.empty(); }
  const std::string& Password() const { return password_; }
  const std::string& Database() const { return database_; }

  // Stops the server (with SIGKILL, as the OOM killer would, or SIGTERM)
  // and starts it again on its port.
  bool Disrupt(bool kill) {
    if (kill) {
      const int pid = std::atoi(ReadWholeFile(dir_ + "/server.pid").c_str());
      if (pid <= 0 || ::kill(pid, SIGKILL) != 0) return false;
    }
    return std::system((Script("restart") + " >/dev/null").c_str()) == 0;
  }

 private:
  std::string Script(const std::string& action) const {
    return std::string(GLOSSIX_SOURCE_DIR) + "/scripts/firebird-instance.sh " + action + " '" + dir_ + "'";
  }
  std::string dir_, password_, database_;
};

TEST(ServerLoss, WorkersUnderAMemoryCheckerSurviveTwentyStopsAndKillsOfTheirServer) {
  TempDir dir;
  PrivateServer server(dir.Path() + "/firebird");
  ASSERT_TRUE(server.Ready());
  const std::string settings = dir.Path() + "/glossix.conf";
  std::ofstream(settings) << "DatabaseName=" << server.Database() << "\nUserName=SYSDBA\nPassword="
                          << server.Password() << "\nLogFile=" << dir.Path() << "/cgi.log\n"
                          << "ConnectionMode=PersistentConnection\n";
  const std::string checked = dir.Path() + "/checked-server";
  std::ofstream(checked) << "#!/bin/sh\nexec /usr/bin/valgrind --quiet --error-exitcode=99 --log-file='" << dir.Path()
                         << "/valgrind.%p.log' '" << GLOSSIX_SERVER_BIN << "'\n";
  std::filesystem::permissions(checked, std::filesystem::perms::owner_all);

  std::vector<std::unique_ptr<FastCgiWorker>> workers;
  for (int w = 0; w < kWorkers; ++w) {
    const std::string folder = dir.Path() + "/worker" + std::to_string(w);
    std::filesystem::create_directory(folder);
    workers.push_back(std::make_unique<FastCgiWorker>(CgiEnv{{"GLOSSIX_SETTINGS", settings}}, folder, checked));
  }

  // One client per worker, calling until told to stop; each remembers when
  // it last had a normal answer.
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<Clock::time_point> lastNormal(kWorkers);
  std::map<std::string, int> outcomes;
  std::vector<std::thread> clients;
  for (int w = 0; w < kWorkers; ++w) {
    clients.emplace_back([&, w] {
      for (size_t i = 0; !stop; ++i) {
        const Call& call = kCalls[i % std::size(kCalls)];
        FastCgiAnswer a = workers[w]->Request(Params(call), call.body, 60);
        const bool normal = a.result.output.find(call.answer) != std::string::npos;
        const bool fault = a.result.output.find("<faultstring>") != std::string::npos;
        std::lock_guard<std::mutex> lock(mutex);
        if (normal) lastNormal[w] = Clock::now();
        ++outcomes[normal ? "normal" : fault ? "fault" : a.complete ? "other" : "no answer"];
        if (!a.complete) std::this_thread::sleep_for(100ms);
      }
    });
  }
  // Both workers answer before the first disruption (valgrind starts slowly).
  auto allNormalSince = [&](Clock::time_point since, std::chrono::seconds within) {
    for (const Clock::time_point end = Clock::now() + within; Clock::now() < end;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        bool all = true;
        for (const Clock::time_point& t : lastNormal) all = all && t > since;
        if (all) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  };
  EXPECT_TRUE(allNormalSince(Clock::time_point{}, 120s));

  int disrupted = 0, recovered = 0;
  for (int d = 0; d < kDisruptions && !HasFailure(); ++d) {
    std::this_thread::sleep_for(300ms);
    if (!server.Disrupt(d % 2 == 1)) continue;
    ++disrupted;
    if (allNormalSince(Clock::now(), 60s)) ++recovered;
  }
  stop = true;
  for (std::thread& t : clients) t.join();

  std::string summary = "disruptions " + std::to_string(disrupted) + ", recovered " + std::to_string(recovered) + ";";
  for (const auto& [outcome, count] : outcomes) summary += " " + outcome + " " + std::to_string(count);
  std::printf("%s\n", summary.c_str());
  EXPECT_EQ(disrupted, kDisruptions) << summary;
  EXPECT_EQ(recovered, disrupted) << summary;
  EXPECT_EQ(outcomes["no answer"], 0) << summary;
  EXPECT_EQ(outcomes["other"], 0) << summary;
  for (auto& worker : workers) {
    EXPECT_TRUE(worker->Running()) << "a worker ended under the disruptions: " << summary;
    EXPECT_EQ(worker->Stop(SIGTERM, 60), 0) << "valgrind found a memory error (exit 99) or the worker failed";
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.path().filename().string().rfind("valgrind.", 0) != 0) continue;
    const std::string report = ReadWholeFile(entry.path());
    EXPECT_EQ(report.find("Invalid "), std::string::npos) << entry.path() << ":\n" << report.substr(0, 4000);
  }
}

}  // namespace
}  // namespace glossix::test
