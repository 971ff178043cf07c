// The embedded engine behind the real program, in a Classic root and lock
// folder of the test's own: requests leave no file behind in the lock
// folder, and processes killed under load (kill -9, as an operator or the
// OOM killer would) do not keep the service from answering for longer than
// the request deadline and a few seconds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/CgiRun.h"

namespace glossix::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDeadlineSeconds = 5;

// A dictionary database with a Classic root and lock folder of its own, made
// as the run command makes one, and the program's settings file for it.
class PrivateDatabase {
 public:
  PrivateDatabase() {
    const std::string command = "bash -c 'source \"$0\"/packaging/share/firebird.sh && make_firebird_root \"$1\" && "
                                "create_dictionary_database \"$1\" \"$1/glossix.fdb\" && "
                                "use_async_writes \"$1\" \"$1/glossix.fdb\" && "
                                "write_settings \"$1/glossix.conf\" \"$1/glossix.fdb\" SYSDBA \"\" "
                                "\"$1/cgi.log\" \"$1\"' '" GLOSSIX_SOURCE_DIR "' '" + dir_.Path() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string Settings() const { return dir_.Path() + "/glossix.conf"; }
  std::string LockFolder() const { return dir_.Path() + "/lock"; }

 private:
  TempDir dir_;
};

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

const std::string kGetGroups =
    R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
    R"(<SOAP-ENV:Body><NS1:getGroups xmlns:NS1="urn:GlossixServiceIntf-IGlossixService"/></SOAP-ENV:Body>)"
    R"(</SOAP-ENV:Envelope>)";

const std::string kAddExpression =
    R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
    R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
    R"(<SOAP-ENV:Body><NS1:addExpression xmlns:NS1="urn:GlossixServiceIntf-IGlossixService">)"
    R"(<id xsi:type="xsd:int">-1</id><lang xsi:type="xsd:string">EN</lang><gid xsi:type="xsd:int">1</gid>)"
    R"(<expression xsi:type="xsd:string">under load</expression></NS1:addExpression></SOAP-ENV:Body>)"
    R"(</SOAP-ENV:Envelope>)";

CgiEnv SoapEnv(const std::string& settings, const std::string& operation, const std::string& body) {
  return {{"GLOSSIX_SETTINGS", settings},
          {"GLOSSIX_REQUEST_TIMEOUT", std::to_string(kDeadlineSeconds)},
          {"REQUEST_METHOD", "POST"},
          {"SERVER_PROTOCOL", "HTTP/1.1"},
          {"PATH_INFO", "/soap/IGlossixService"},
          {"CONTENT_TYPE", "text/xml"},
          {"CONTENT_LENGTH", std::to_string(body.size())},
          {"HTTP_SOAPACTION", "\"urn:GlossixServiceIntf-IGlossixService#" + operation + "\""}};
}

bool Answered(const CgiResult& r) {
  return r.Status() == "200 OK" && r.Body().find("getGroupsResponse") != std::string::npos;
}

TEST(EngineFaults, FiftyRequestsLeaveNoFileInTheLockFolder) {
  PrivateDatabase db;
  const std::set<std::string> before = FilesIn(db.LockFolder());
  for (int i = 0; i < 50; ++i) {
    CgiResult r = RunCgi(SoapEnv(db.Settings(), "getGroups", kGetGroups), kGetGroups);
    ASSERT_TRUE(Answered(r)) << "request " << i << ": " << r.output;
    ASSERT_EQ(r.exitStatus, 0);
  }
  std::set<std::string> after = FilesIn(db.LockFolder());
  for (const std::string& name : after) EXPECT_EQ(name.rfind("fb_trace_", 0), std::string::npos) << name;
  EXPECT_EQ(after, before);
}

// Runs the program on `body` with standard output and error to /dev/null,
// telling `started` its process id; answers its exit status (128 + signal).
int RunQuietly(const CgiEnv& env, const std::string& body, const std::function<void(pid_t)>& started) {
  std::vector<std::string> strings;
  for (const auto& [k, v] : env) strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return -1;
  if (write(in[1], body.data(), body.size()) != static_cast<ssize_t>(body.size())) return -1;
  close(in[1]);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(null, 1);
    dup2(null, 2);
    char* argv[] = {const_cast<char*>(GLOSSIX_SERVER_BIN), nullptr};
    execve(GLOSSIX_SERVER_BIN, argv, envp.data());
    _exit(127);
  }
  close(in[0]);
  close(null);
  started(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(EngineFaults, TheServiceAnswersAgainAfterProcessesAreKilledUnderLoad) {
  PrivateDatabase db;
  const CgiEnv addEnv = SoapEnv(db.Settings(), "addExpression", kAddExpression);

  std::mutex mutex;
  std::map<pid_t, Clock::time_point> running;
  std::map<int, int> exits;  // exit status -> count
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&] {
      while (!stop) {
        pid_t mine = 0;
        int status = RunQuietly(addEnv, kAddExpression, [&](pid_t pid) {
          std::lock_guard<std::mutex> lock(mutex);
          running[mine = pid] = Clock::now();
        });
        std::lock_guard<std::mutex> lock(mutex);
        running.erase(mine);
        ++exits[status];
      }
    });
  }

  // Up to three rounds of 20 kills each; a round after which some process
  // has been running for seconds (the engine waits on a lock that a killed
  // process held) ends the killing.
  std::mt19937 random(12345);
  int kills = 0;
  bool wedged = false;
  for (int round = 0; round < 3 && !wedged; ++round) {
    for (int k = 0; k < 20; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 250));
      std::lock_guard<std::mutex> lock(mutex);
      if (running.empty()) continue;
      auto victim = std::next(running.begin(), static_cast<long>(random() % running.size()));
      if (kill(victim->first, SIGKILL) == 0) ++kills;
    }
    std::this_thread::sleep_for(2500ms);
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& [pid, since] : running) wedged = wedged || Clock::now() - since > 2s;
  }
  const Clock::time_point loadStopped = Clock::now();
  stop = true;
  for (std::thread& t : clients) t.join();

  // Every process has ended by now, the stuck ones at their deadline.
  bool answered = false;
  while (!answered && Clock::now() - loadStopped < std::chrono::seconds(kDeadlineSeconds + 10)) {
    answered = Answered(RunCgi(SoapEnv(db.Settings(), "getGroups", kGetGroups), kGetGroups, GLOSSIX_SERVER_BIN,
                               kDeadlineSeconds + 5));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - loadStopped).count();
  std::string summary = "kills " + std::to_string(kills) + ", engine wedged " + (wedged ? "yes" : "no") +
                        ", answering again after " + std::to_string(seconds) + " s; exits:";
  for (const auto& [status, count] : exits) summary += " " + std::to_string(status) + "x" + std::to_string(count);
  std::printf("%s\n", summary.c_str());
  RecordProperty("summary", summary);
  EXPECT_GT(kills, 0);
  EXPECT_TRUE(answered) << summary;
  EXPECT_LT(seconds, kDeadlineSeconds + 5) << summary;
}

}  // namespace
}  // namespace glossix::test
