// The embedded engine behind the real program, in a Classic root and lock
// folder of the test's own: requests leave no file behind in the lock
// folder, and processes killed under load (kill -9, as an operator or the
// OOM killer would) do not keep the service from answering for long: without
// a recovery window no longer than the request deadline and a few seconds
// once the load stops, and with the default window no longer than the
// deadline, the window and a few seconds while requests keep coming. Every
// answered write is in the database.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/web/EngineRecovery.h"
#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/CgiRun.h"
#include "tests/support/CommandRun.h"
#include "tests/support/FastCgiRun.h"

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
  std::string Dir() const { return dir_.Path(); }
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

// An addExpression of the English `text` in group 1.
std::string AddExpression(const std::string& text) {
  return R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
         R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
         R"(<SOAP-ENV:Body><NS1:addExpression xmlns:NS1="urn:GlossixServiceIntf-IGlossixService">)"
         R"(<id xsi:type="xsd:int">-1</id><lang xsi:type="xsd:string">EN</lang><gid xsi:type="xsd:int">1</gid>)"
         R"(<expression xsi:type="xsd:string">)" + text + R"(</expression></NS1:addExpression></SOAP-ENV:Body>)"
         R"(</SOAP-ENV:Envelope>)";
}

const std::string kAddExpression = AddExpression("under load");

// `window`: the EngineRecoveryWindow setting, or the default when empty.
CgiEnv SoapEnv(const std::string& settings, const std::string& operation, const std::string& body,
               const std::string& window = "") {
  CgiEnv env = {{"GLOSSIX_SETTINGS", settings},
          {"GLOSSIX_REQUEST_TIMEOUT", std::to_string(kDeadlineSeconds)},
          {"REQUEST_METHOD", "POST"},
          {"SERVER_PROTOCOL", "HTTP/1.1"},
          {"PATH_INFO", "/soap/IGlossixService"},
          {"CONTENT_TYPE", "text/xml"},
          {"CONTENT_LENGTH", std::to_string(body.size())},
          {"HTTP_SOAPACTION", "\"urn:GlossixServiceIntf-IGlossixService#" + operation + "\""}};
  if (!window.empty()) env["GLOSSIX_ENGINE_RECOVERY_WINDOW"] = window;
  return env;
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

// Runs the program on `body` with standard error to /dev/null and standard
// output into `output` (to /dev/null without one), telling `started` its
// process id; answers its exit status (128 + signal).
int RunQuietly(const CgiEnv& env, const std::string& body, const std::function<void(pid_t)>& started,
               std::string* output = nullptr) {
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
  // An answer fits the pipe: it is read once the process has ended.
  int out[2] = {-1, -1};
  if (output && pipe2(out, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(output ? out[1] : null, 1);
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
  if (output) {
    close(out[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output->append(buffer, static_cast<size_t>(n));
    close(out[0]);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(EngineFaults, TheServiceAnswersAgainAfterProcessesAreKilledUnderLoad) {
  // Without the recovery window: the stuck processes drain once the load stops.
  PrivateDatabase db;
  const CgiEnv addEnv = SoapEnv(db.Settings(), "addExpression", kAddExpression, "0");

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
    answered = Answered(RunCgi(SoapEnv(db.Settings(), "getGroups", kGetGroups, "0"), kGetGroups,
                               GLOSSIX_SERVER_BIN, kDeadlineSeconds + 5));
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

// The number of the expression an answer to AddExpression(text) reports;
// -1 when the call was not answered with one.
int AddedId(const std::string& output, const std::string& text) {
  static const std::regex id(R"(<id xsi:type="xsd:int">(-?\d+)</id>)");
  std::smatch m;
  if (output.find("Status: 200 OK") != 0 || output.find(text) == std::string::npos ||
      !std::regex_search(output, m, id))
    return -1;
  return std::stoi(m[1].str());
}

// The numbers of the English rows in the database, read by isql through
// `engine` (a shell snippet that runs isql-fb on the database with its arguments).
std::set<int> StoredEnglishIds(const std::string& engine) {
  CommandOptions options;
  options.timeoutSeconds = 60;
  const CommandResult result = RunCommand(
      "/bin/bash",
      {"-c",
       "source \"$0\"/packaging/share/firebird.sh && "
       "printf \"set heading off;\\nselect id from expressions where lang = 'EN';\\n\" | " + engine,
       GLOSSIX_SOURCE_DIR},
      options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  std::istringstream rows(result.out);
  std::set<int> ids;
  for (int id; rows >> id;) ids.insert(id);
  return ids;
}

// A dictionary database for the program, embedded or on a Firebird server.
class ServiceDatabase {
 public:
  virtual ~ServiceDatabase() = default;
  virtual std::string Settings() const = 0;
  virtual std::set<int> StoredEnglishIds() const = 0;
};

class EmbeddedDatabase : public ServiceDatabase {
 public:
  std::string Settings() const override { return db_.Settings(); }
  std::set<int> StoredEnglishIds() const override {
    return test::StoredEnglishIds("embedded_isql '" + db_.Dir() + "' '" + db_.Dir() + "/glossix.fdb' -user SYSDBA");
  }

 private:
  PrivateDatabase db_;
};

// A database of its own on the test environment's private Firebird server.
class ServerDatabase : public ServiceDatabase {
 public:
  ServerDatabase() {
    const std::string instance = EnvValue("GLOSSIX_TEST_INSTANCE_DIR");
    std::string port;
    std::ifstream(instance + "/port") >> port;
    std::ifstream(instance + "/sysdba-password") >> password_;
    name_ = "localhost/" + port + ":" + dir_.Path() + "/glossix.fdb";
    const std::string command =
        "bash -c 'source \"$0\"/packaging/share/firebird.sh && "
        "{ echo \"create database $(sql_literal \"$1\") user '\\''SYSDBA'\\'' password $(sql_literal \"$2\") "
        "page_size 8192 default character set UTF8;\"; cat \"$firebird_script_dir\"/schema.sql "
        "\"$firebird_script_dir\"/sample-data.sql; } | env -u FIREBIRD -u FIREBIRD_LOCK isql-fb -q -ch UTF8 -bail "
        ">/dev/null && env -u FIREBIRD -u FIREBIRD_LOCK gfix -write async -user SYSDBA -password \"$2\" \"$1\" && "
        "printf \"DatabaseName=%s\\nUserName=SYSDBA\\nPassword=%s\\nLogFile=%s\\n\" \"$1\" \"$2\" \"$3\" > \"$4\"' '" +
        std::string(GLOSSIX_SOURCE_DIR) + "' '" + name_ + "' '" + password_ + "' '" + dir_.Path() + "/cgi.log' '" +
        Settings() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::string Settings() const override { return dir_.Path() + "/glossix.conf"; }
  std::set<int> StoredEnglishIds() const override {
    return test::StoredEnglishIds("env -u FIREBIRD -u FIREBIRD_LOCK isql-fb -q -user SYSDBA -password '" + password_ +
                                  "' '" + name_ + "'");
  }

 private:
  TempDir dir_;
  std::string name_;
  std::string password_;
};

struct EngineCase {
  const char* name;
  std::unique_ptr<ServiceDatabase> (*make)();
  // How long after the kills the service may still not answer.
  int outageSeconds;
};

void PrintTo(const EngineCase& c, std::ostream* out) { *out << c.name; }

class KillsUnderTraffic : public testing::TestWithParam<EngineCase> {};

// About 75 kills over 25 s under load from 8 clients, then one call every
// 3 s, as a quiet service gets them; with the embedded engine the calls
// overlap the stuck processes, which without the recovery window would keep
// the stuck shared memory in use for as long as they come.
TEST_P(KillsUnderTraffic, TheServiceAnswersAgainAndKeepsEveryAnsweredWrite) {
  const std::unique_ptr<ServiceDatabase> db = GetParam().make();

  std::mutex mutex;
  std::map<pid_t, Clock::time_point> running;
  std::map<int, int> exits;  // exit status -> count
  std::vector<int> acknowledged;
  int refused = 0;  // 503 answers
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; !stop; ++i) {
        const std::string text = "under load " + std::to_string(c) + "-" + std::to_string(i);
        const std::string body = AddExpression(text);
        std::string output;
        pid_t mine = 0;
        int status = RunQuietly(SoapEnv(db->Settings(), "addExpression", body), body, [&](pid_t pid) {
          std::lock_guard<std::mutex> lock(mutex);
          running[mine = pid] = Clock::now();
        }, &output);
        std::lock_guard<std::mutex> lock(mutex);
        running.erase(mine);
        ++exits[status];
        if (output.find("Status: 503 ") == 0) ++refused;
        if (int id = AddedId(output, text); id >= 0) acknowledged.push_back(id);
      }
    });
  }

  std::mt19937 random(2028);
  int kills = 0;
  const Clock::time_point killingStarted = Clock::now();
  while (Clock::now() - killingStarted < 25s) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 267));
    // Refused calls end at once: the next process to kill may take a moment.
    for (bool killed = false; !killed && Clock::now() - killingStarted < 25s;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running.empty()) {
          auto victim = std::next(running.begin(), static_cast<long>(random() % running.size()));
          killed = kill(victim->first, SIGKILL) == 0;
          kills += killed;
        }
      }
      if (!killed) std::this_thread::sleep_for(5ms);
    }
  }
  const Clock::time_point killsEnded = Clock::now();
  stop = true;

  // A call every 3 s, each in its own process whether or not the one
  // before has ended, until one is answered; for a bounded time.
  std::atomic<bool> answered{false};
  Clock::time_point answeredAt;
  std::vector<std::thread> probes;
  const Clock::time_point giveUp = killsEnded + std::chrono::seconds(GetParam().outageSeconds + 30);
  for (Clock::time_point next = killsEnded; !answered && Clock::now() < giveUp; next += 3s) {
    probes.emplace_back([&] {
      if (!Answered(RunCgi(SoapEnv(db->Settings(), "getGroups", kGetGroups), kGetGroups, GLOSSIX_SERVER_BIN,
                           kDeadlineSeconds + 5)))
        return;
      std::lock_guard<std::mutex> lock(mutex);
      if (!answered) answeredAt = Clock::now();
      answered = true;
    });
    while (!answered && Clock::now() < next + 3s) std::this_thread::sleep_for(20ms);
  }
  for (std::thread& t : probes) t.join();
  for (std::thread& t : clients) t.join();
  const double seconds = std::chrono::duration<double>((answered ? answeredAt : Clock::now()) - killsEnded).count();

  std::string summary = std::string(GetParam().name) + ": kills " + std::to_string(kills) + ", answered adds " +
                        std::to_string(acknowledged.size()) + ", refused " + std::to_string(refused) +
                        ", answering again " + std::to_string(seconds) + " s after the kills; exits:";
  for (const auto& [status, count] : exits) summary += " " + std::to_string(status) + "x" + std::to_string(count);
  std::printf("%s\n", summary.c_str());
  RecordProperty("summary", summary);
  EXPECT_GT(kills, 60);
  EXPECT_TRUE(answered) << summary;
  EXPECT_LT(seconds, GetParam().outageSeconds) << summary;

  const std::set<int> stored = db->StoredEnglishIds();
  EXPECT_FALSE(acknowledged.empty()) << summary;
  for (int id : acknowledged) EXPECT_TRUE(stored.count(id)) << "answered add " << id << " is not stored";
}

INSTANTIATE_TEST_SUITE_P(
    EngineFaults, KillsUnderTraffic,
    testing::Values(
        // The default window (the deadline and 5 s), after the last deadline, and a few seconds.
        EngineCase{"embedded", [] { return std::unique_ptr<ServiceDatabase>(new EmbeddedDatabase); },
                   kDeadlineSeconds + (kDeadlineSeconds + 5) + 5},
        // The first call after the kills is answered.
        EngineCase{"server", [] { return std::unique_ptr<ServiceDatabase>(new ServerDatabase); }, 3}),
    [](const testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

// Sets the time of the file at `path` to `age` seconds ago.
void Age(const std::string& path, long long age) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {now, {now.tv_sec - age, now.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(EngineFaults, FastCgiWorkersLeaveTheEngineAloneInTheWindow) {
  // A worker that holds an attachment ends after its refusal; its successor
  // refuses without loading the engine and attaches once the window has passed.
  PrivateDatabase db;
  TempDir sockets, successorSockets;
  const std::string marker = web::RecoveryMarkerIn(db.LockFolder());
  const CgiEnv env = {{"GLOSSIX_SETTINGS", db.Settings()},
                      {"GLOSSIX_REQUEST_TIMEOUT", std::to_string(kDeadlineSeconds)},
                      {"GLOSSIX_CONNECTION_MODE", "PersistentConnection"}};
  const CgiEnv call = SoapEnv(db.Settings(), "getGroups", kGetGroups);
  CgiEnv page = call;
  page["REQUEST_METHOD"] = "GET";
  page["PATH_INFO"] = "/wsdl/IGlossixService";

  FastCgiWorker attached(env, sockets.Path());
  EXPECT_TRUE(Answered(attached.Request(call, kGetGroups).result));
  std::ofstream(marker) << "1\n";
  FastCgiAnswer refused = attached.Request(call, kGetGroups);
  EXPECT_EQ(refused.result.Status(), "503 Service Unavailable") << refused.result.output;
  EXPECT_EQ(refused.result.Header("Retry-After"), std::to_string(kDeadlineSeconds + 5));
  EXPECT_EQ(attached.Stop(0, 5), 0);

  FastCgiWorker successor(env, successorSockets.Path());
  EXPECT_EQ(successor.Request(call, kGetGroups).result.Status(), "503 Service Unavailable");
  EXPECT_EQ(successor.Request(page).result.Status(), "200 OK");
  EXPECT_TRUE(successor.Running());
  Age(marker, kDeadlineSeconds + 5 + 1);
  EXPECT_TRUE(Answered(successor.Request(call, kGetGroups).result));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(successor.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace glossix::test
