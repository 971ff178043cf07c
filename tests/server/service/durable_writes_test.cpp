// Adds through FastCGI workers with persistent connections, on a database
// that keeps Firebird's forced writes: concurrent writers get distinct
// numbers, and every add that was answered is in the database after the
// workers and the web server are killed (kill -9) while adds are under way.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HttpClient.h"
#include "tests/support/ScratchServer.h"
#include "tests/support/SoapCalls.h"

namespace glossix::test {
namespace {

using namespace std::chrono_literals;

// One addExpression of a new English text in group 1; its number, or -1
// when the call was not answered with one.
int Add(const std::string& endpoint, const std::string& text) {
  const HttpResult answer =
      HttpRequest("POST", endpoint,
                  RequestEnvelope("addExpression", IntArgument("id", -1) + StringArgument("lang", "EN") +
                                                       IntArgument("gid", 1) + StringArgument("expression", text)),
                  {"Content-Type: text/xml", "SOAPAction: \"" + kServiceNamespace + "#addExpression\""}, 10);
  std::smatch m;
  static const std::regex id(R"(<id xsi:type="xsd:int">(-?\d+)</id>)");
  if (answer.status != 200 || answer.body.find(text) == std::string::npos || !std::regex_search(answer.body, m, id))
    return -1;
  return std::stoi(m[1].str());
}

// Runs `clients` threads that add until `each` adds are answered or a call
// goes unanswered; collects the answered numbers.
class Writers {
 public:
  Writers(const std::string& endpoint, const std::string& tag, int clients, int each) {
    for (int c = 0; c < clients; ++c) {
      threads_.emplace_back([this, endpoint, tag, c, each] {
        for (int i = 0; i < each; ++i) {
          const int id = Add(endpoint, tag + std::to_string(c) + "-" + std::to_string(i));
          if (id < 0) return;
          std::lock_guard<std::mutex> lock(mutex_);
          answered_.push_back(id);
        }
      });
    }
  }
  ~Writers() { Join(); }
  void Join() {
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_.size();
  }
  std::vector<int> Answered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
  }

 private:
  std::mutex mutex_;
  std::vector<int> answered_;
  std::vector<std::thread> threads_;
};

// lighttpd (from its pid file) and every process it started: the workers.
std::vector<pid_t> WebServerAndWorkers(const std::string& pidFile) {
  pid_t server = 0;
  std::ifstream(pidFile) >> server;
  std::vector<pid_t> pids;
  if (server <= 0) return pids;
  pids.push_back(server);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces, so read after ")".
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == server) pids.push_back(std::stoi(entry.path().filename()));
  }
  return pids;
}

// The English rows' numbers in the database, read by isql with the scratch
// server's own Firebird root.
std::set<int> StoredEnglishIds(const ScratchServer& server) {
  const std::string command =
      "bash -c 'source \"$0\"/packaging/share/firebird.sh && "
      "printf \"set heading off;\\nselect id from expressions where lang = '\\''EN'\\'';\\n\" | "
      "embedded_isql \"$1/firebird\" \"$2\" -user SYSDBA' '" GLOSSIX_SOURCE_DIR "' '" +
      server.Dir() + "' '" + server.Database() + "'";
  std::istringstream rows(CommandOutput(command));
  std::set<int> ids;
  for (int id; rows >> id;) ids.insert(id);
  return ids;
}

TEST(DurableWrites, AnsweredAddsAreDistinctAndSurviveKillingEveryProcess) {
  ScratchServer server(ScratchServer::kSampleData, ScratchServer::kFastCgi, ScratchServer::kForcedWrites);
  ASSERT_FALSE(server.Endpoint().empty());

  Writers first(server.Endpoint(), "first ", 8, 50);
  first.Join();
  const std::vector<int> firstIds = first.Answered();
  EXPECT_EQ(firstIds.size(), 400u);
  EXPECT_EQ(std::set<int>(firstIds.begin(), firstIds.end()).size(), firstIds.size());

  // Kill while adds go on: after some of this round are answered.
  Writers second(server.Endpoint(), "second ", 8, 1000);
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (second.Count() < 100 && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
  const std::vector<pid_t> victims = WebServerAndWorkers(server.Dir() + "/lighttpd/lighttpd.pid");
  ASSERT_GE(victims.size(), 3u);  // lighttpd and its two workers
  for (pid_t pid : victims) kill(pid, SIGKILL);
  second.Join();
  const std::vector<int> secondIds = second.Answered();
  EXPECT_GE(secondIds.size(), 100u);

  const std::set<int> stored = StoredEnglishIds(server);
  for (const std::vector<int>* ids : {&firstIds, &secondIds}) {
    for (int id : *ids) EXPECT_TRUE(stored.count(id)) << "answered add " << id << " is not in the database";
  }
}

}  // namespace
}  // namespace glossix::test
