// glossix-server-setup --backup and --restore on the installed layout (the
// server package's files installed into a folder of the test's own), while
// 8 clients read and write through FastCGI workers with persistent
// connections to its embedded database: the backup is verified, the restore
// is swapped in under the same load, every write acknowledged after the
// restore is in the database that follows it, the rows the restore brought
// are exactly the backup's, and no call goes unanswered by the service.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/CommandRun.h"
#include "tests/support/FastCgiRun.h"
#include "tests/support/SoapCalls.h"

namespace glossix::test {
namespace {

using Clock = std::chrono::steady_clock;

enum class Outcome { kAnswer, kFault, kOther };

struct Write {
  std::string text;
  Clock::time_point start, end;
  Outcome outcome;
  std::string detail;
};

CgiEnv SoapRequest(const std::string& operation, const std::string& body) {
  return {{"REQUEST_METHOD", "POST"},
          {"SERVER_PROTOCOL", "HTTP/1.1"},
          {"PATH_INFO", "/soap/IGlossixService"},
          {"CONTENT_TYPE", "text/xml"},
          {"CONTENT_LENGTH", std::to_string(body.size())},
          {"HTTP_SOAPACTION", "\"" + kServiceNamespace + "#" + operation + "\""}};
}

// One call through `worker`: its outcome, and the answer when it is none of
// the service's (a fault or the operation's response).
Outcome CallWorker(FastCgiWorker& worker, const std::string& operation, const std::string& arguments,
                   std::string& detail) {
  const std::string body = RequestEnvelope(operation, arguments);
  const FastCgiAnswer answer = worker.Request(SoapRequest(operation, body), body);
  detail = answer.result.output;
  if (!answer.complete) return Outcome::kOther;
  if (answer.result.output.find("<faultstring>") != std::string::npos) return Outcome::kFault;
  if (answer.result.output.find(operation + "Response") != std::string::npos) return Outcome::kAnswer;
  return Outcome::kOther;
}

class OnlineBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.Path() + "/root";
    std::filesystem::create_directories(root_);
    // The server package's files, as the package installs them.
    const CommandResult installed =
        RunCommand("/bin/sh", {"-c", "DESTDIR=\"$1\" \"$2\" --install \"$3\" --component server >/dev/null", "sh",
                               root_, GLOSSIX_CMAKE_COMMAND, GLOSSIX_BUILD_DIR});
    ASSERT_EQ(installed.exitStatus, 0) << installed.err;
    // The embedded engine that the package depends on, as this machine has
    // it: the package's Firebird root links into it relatively.
    const CommandResult linked = RunCommand(
        "/bin/bash", {"-c", "source \"$1\"/packaging/share/firebird.sh && home=$(firebird_home) && "
                            "mkdir -p \"$2$(dirname \"$home\")\" && ln -s \"$home\" \"$2$home\"",
                      "bash", GLOSSIX_SOURCE_DIR, root_});
    ASSERT_EQ(linked.exitStatus, 0) << linked.err;
    // The embedded database: backups of one on a Firebird server take the same path.
    const CommandResult made = Setup({"--embedded", "--sample-data"});
    ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
    database_ = root_ + "/var/lib/glossix/glossix.fdb";
    // The workers' settings: the installed ones, their paths inside the root.
    settings_ = dir_.Path() + "/workers.conf";
    std::ofstream(settings_) << "DatabaseName=" << database_ << "\nUserName=SYSDBA\nPassword=\n"
                             << "LogFile=" << root_ << "/var/log/glossix/glossix.log\n"
                             << "FirebirdRoot=" << root_ << "/usr/lib/glossix/firebird\n"
                             << "FirebirdLock=" << root_ << "/var/lib/glossix/lock\n";
  }

  // The installed setup command, on the root, as this test's user.
  CommandResult Setup(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root_, "--user", CommandOutput("id -un | tr -d '\\n'")});
    CommandOptions options;
    options.timeoutSeconds = 240;
    return RunCommand(root_ + "/usr/sbin/glossix-server-setup", args, options);
  }

  // The expressions' texts in `database`, one per line, through isql-fb with
  // the installed engine and lock folder `lock`.
  std::set<std::string> Texts(const std::string& database, const std::string& lock) const {
    const std::string out = CommandOutput(
        "printf 'set list on;\\nselect expression from expressions;\\n' | FIREBIRD='" + root_ +
        "/usr/lib/glossix/firebird' FIREBIRD_LOCK='" + lock + "' ISC_USER=SYSDBA isql-fb -q -ch UTF8 '" +
        database + "' | sed -n 's/^EXPRESSION  *//p'");
    std::set<std::string> texts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) texts.insert(line);
    return texts;
  }

  TempDir dir_;
  std::string root_, database_, settings_;
};

TEST_F(OnlineBackupTest, BackupAndRestoreUnderLoadLoseNoAcknowledgedWrite) {
  TempFolder sockets;
  std::vector<std::unique_ptr<FastCgiWorker>> workers;
  for (int w = 0; w < 4; ++w) {
    std::filesystem::create_directories(sockets.Path() + "/" + std::to_string(w));
    workers.push_back(std::make_unique<FastCgiWorker>(
        CgiEnv{{"GLOSSIX_SETTINGS", settings_}, {"GLOSSIX_CONNECTION_MODE", "PersistentConnection"}},
        sockets.Path() + "/" + std::to_string(w)));
  }

  // Each client adds an expression of its own text, then reads one, until
  // told to stop; 8 clients on 4 workers, so that callers also queue.
  const int clients = 8;
  std::atomic<bool> stop{false};
  std::atomic<int> acknowledged{0}, running{clients};
  std::vector<std::vector<Write>> writes(clients);
  std::vector<std::vector<std::string>> otherAnswers(clients);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      FastCgiWorker& worker = *workers[c % 4];
      for (int n = 0; !stop && n < 5000; ++n) {
        Write write{"client" + std::to_string(c) + " word" + std::to_string(n), Clock::now(), {}, {}, {}};
        write.outcome = CallWorker(worker, "addExpression",
                                   IntArgument("id", -1) + StringArgument("lang", "EN") + IntArgument("gid", 1) +
                                       StringArgument("expression", write.text),
                                   write.detail);
        write.end = Clock::now();
        if (write.outcome == Outcome::kAnswer) ++acknowledged;
        writes[c].push_back(std::move(write));
        std::string detail;
        if (CallWorker(worker, "getWordById", IntArgument("id", 1) + StringArgument("lang", "HU"), detail) ==
            Outcome::kOther)
          otherAnswers[c].push_back(detail);
      }
      --running;
    });
  }
  // Waits until `more` writes beyond those acknowledged now are acknowledged.
  auto awaitWrites = [&](int more) {
    const int target = acknowledged + more;
    while (acknowledged < target && running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };

  awaitWrites(40);
  const std::string copy = dir_.Path() + "/dictionary.fbk";
  const Clock::time_point backupStart = Clock::now();
  const CommandResult backup = Setup({"--backup", copy});
  const Clock::time_point backupEnd = Clock::now();
  awaitWrites(40);
  const Clock::time_point restoreStart = Clock::now();
  const CommandResult restore = Setup({"--restore", copy});
  const Clock::time_point restoreEnd = Clock::now();
  awaitWrites(80);
  stop = true;
  for (std::thread& t : threads) t.join();

  ASSERT_EQ(backup.exitStatus, 0) << backup.out << backup.err;
  EXPECT_NE(backup.out.find("backed up " + database_ + " to " + copy + " (verified: "), std::string::npos)
      << backup.out;
  ASSERT_EQ(restore.exitStatus, 0) << restore.out << restore.err;
  EXPECT_NE(restore.out.find("restored " + database_ + " from " + copy), std::string::npos) << restore.out;
  for (auto& worker : workers) EXPECT_TRUE(worker->Running());

  // The backup's rows, read from a restore of the copy of the test's own.
  const std::string check = dir_.Path() + "/check";
  std::filesystem::create_directories(check + "/lock");
  ASSERT_EQ(std::system(("FIREBIRD='" + root_ + "/usr/lib/glossix/firebird' FIREBIRD_LOCK='" + check +
                         "/lock' ISC_USER=SYSDBA gbak -c '" + copy + "' '" + check + "/copy.fdb' >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::set<std::string> backed = Texts(check + "/copy.fdb", check + "/lock");
  const std::set<std::string> now = Texts(database_, root_ + "/var/lib/glossix/lock");
  ASSERT_FALSE(backed.empty());

  size_t before = 0, between = 0;
  std::set<std::string> latest;
  for (int c = 0; c < clients; ++c) {
    SCOPED_TRACE("client " + std::to_string(c));
    EXPECT_TRUE(otherAnswers[c].empty()) << otherAnswers[c].front();
    for (const Write& write : writes[c]) {
      SCOPED_TRACE(write.text);
      // Every call is answered by the service: its result or a fault.
      EXPECT_NE(write.outcome, Outcome::kOther) << write.detail;
      const bool stored = now.count(write.text) > 0;
      if (write.outcome == Outcome::kFault) {
        EXPECT_FALSE(stored) << "answered with a fault, and stored";
      }
      if (write.outcome != Outcome::kAnswer) continue;
      if (write.end < backupStart) {
        // Committed before gbak's snapshot began: in the copy, and so back after the restore.
        ++before;
        EXPECT_TRUE(backed.count(write.text)) << "acknowledged before the backup, and not in it";
      } else if (write.start > backupEnd && write.end < restoreStart) {
        // Between the backup and the restore: the restore takes them away.
        ++between;
        EXPECT_FALSE(stored) << "a write after the backup survived the restore";
      } else if (write.start > restoreEnd) {
        EXPECT_TRUE(stored) << "acknowledged after the restore, and lost";
        latest.insert(write.text);
      }
    }
  }
  EXPECT_GT(before, 0u);
  EXPECT_GT(between, 0u);
  EXPECT_GE(latest.size(), 40u) << "the workers did not serve the restored database";
  // The restored database holds the backup's rows, and besides them only
  // writes made once the restore had begun.
  for (const std::string& text : backed) EXPECT_TRUE(now.count(text)) << text << " of the backup is missing";
  for (const std::string& text : now) {
    if (backed.count(text)) continue;
    bool late = false;
    for (int c = 0; c < clients && !late; ++c)
      for (const Write& write : writes[c]) late = late || (write.text == text && write.end >= restoreStart);
    EXPECT_TRUE(late) << text << " is neither the backup's nor written after the restore began";
  }
  bool kept = false;
  for (const auto& entry : std::filesystem::directory_iterator(root_ + "/var/lib/glossix"))
    kept = kept || entry.path().filename().string().rfind("glossix.fdb.before-restore-", 0) == 0;
  EXPECT_TRUE(kept) << "the old database was not kept";
}

// A copy that is cut short, or no copy at all, is refused before the live
// database is touched: it keeps serving, with every row.
TEST_F(OnlineBackupTest, ABrokenCopyIsNotRestored) {
  const std::string copy = dir_.Path() + "/dictionary.fbk";
  ASSERT_EQ(Setup({"--backup", copy}).exitStatus, 0);
  const std::string whole = ReadWholeFile(copy);
  std::ofstream(dir_.Path() + "/cut.fbk", std::ios::binary) << whole.substr(0, whole.size() / 2);
  const std::set<std::string> before = Texts(database_, root_ + "/var/lib/glossix/lock");
  const struct {
    std::string file, message;
  } cases[] = {
      {dir_.Path() + "/cut.fbk", "problem: " + dir_.Path() + "/cut.fbk does not restore: "},
      {dir_.Path() + "/missing.fbk", "problem: " + dir_.Path() + "/missing.fbk is not a readable file"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file);
    const CommandResult restore = Setup({"--restore", test.file});
    EXPECT_EQ(restore.exitStatus, 1);
    EXPECT_NE(restore.out.find(test.message), std::string::npos) << restore.out;
    EXPECT_EQ(Texts(database_, root_ + "/var/lib/glossix/lock"), before);
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(root_ + "/var/lib/glossix"))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"glossix.fdb", "lock"}));
}

// gbak reports a large table's rows every 10,000 on the way, and a restore
// says nothing of an empty table's: a dictionary of 25,000 more expressions
// and no groups is backed up and restored whole.
TEST_F(OnlineBackupTest, ALargeTableAndAnEmptyOneAreBackedUpAndRestoredWhole) {
  const CommandResult filled = RunCommand(
      "/bin/sh",
      {"-c",
       "printf \"delete from groups;\nset term ^;\nexecute block as declare i integer = 1000; begin "
       "while (i < 26000) do begin insert into expressions values (:i, 0, 'EN', 'row ' || :i); i = i + 1; end "
       "end^\nset term ;^\ncommit;\nset list on;\nselect count(*) as expressions from expressions;\n\" | "
       "FIREBIRD=\"$1\" FIREBIRD_LOCK=\"$2\" ISC_USER=SYSDBA isql-fb -q -bail \"$3\"",
       "sh", root_ + "/usr/lib/glossix/firebird", root_ + "/var/lib/glossix/lock", database_});
  ASSERT_EQ(filled.exitStatus, 0) << filled.out << filled.err;
  std::istringstream counted(filled.out);
  std::string key, expressions;
  counted >> key >> expressions;
  ASSERT_EQ(key, "EXPRESSIONS") << filled.out;

  const std::string copy = dir_.Path() + "/large.fbk";
  const CommandResult backup = Setup({"--backup", copy});
  EXPECT_EQ(backup.exitStatus, 0) << backup.out << backup.err;
  EXPECT_NE(backup.out.find("(verified: 0 groups, " + expressions + " expressions)"), std::string::npos)
      << backup.out;
  const CommandResult restore = Setup({"--restore", copy});
  EXPECT_EQ(restore.exitStatus, 0) << restore.out << restore.err;
  EXPECT_NE(restore.out.find("(0 groups, " + expressions + " expressions)"), std::string::npos) << restore.out;
}

// A database on a Firebird server is backed up through the server, and
// verified the same way; a restore over one that the setup does not manage
// (here the administrator's own) is refused: it belongs on the server.
TEST_F(OnlineBackupTest, ADatabaseOnAFirebirdServerIsBackedUpThroughIt) {
  const std::string database = EnvValue("GLOSSIX_TEST_SERVER_DATABASE");
  std::ofstream(root_ + "/etc/glossix/glossix.conf", std::ios::app)
      << "DatabaseName=" << database << "\nPassword=" << EnvValue("GLOSSIX_TEST_SYSDBA_PASSWORD") << "\n";
  const std::string copy = dir_.Path() + "/server.fbk";
  const CommandResult backup = Setup({"--backup", copy});
  EXPECT_EQ(backup.exitStatus, 0) << backup.out << backup.err;
  EXPECT_NE(backup.out.find("backed up " + database + " to " + copy + " (verified: "), std::string::npos)
      << backup.out;
  const CommandResult restore = Setup({"--restore", copy});
  EXPECT_EQ(restore.exitStatus, 1);
  EXPECT_NE(restore.out.find("names a Firebird server that this command does not manage: restore on that server"),
            std::string::npos)
      << restore.out;
}

}  // namespace
}  // namespace glossix::test
