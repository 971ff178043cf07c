// Opening and closing the per-call connection and writing the operation log:
// failures to open leave every operation as an error after the log shows
// "create connection...", "close connection..." and "disconnected."; the log
// file is appended entry by entry, also by processes writing at once.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <functional>
#include <thread>

#include "contract/CodePage.h"
#include "server/service/GlossixService.h"
#include "server/service/OperationLog.h"
#include "tests/server/service/ServiceTestEnv.h"

namespace glossix::test {
namespace {

using service::ServiceSettings;
using service::TGlossixService;

// The whole log a call leaves when it cannot open its connection: the opening entry and the two
// closing entries, with no "connected." between them. Tests compare the file whole, so any extra
// entry fails them.
const std::string kOpenFailedLog = "create connection...\r\nclose connection...\r\ndisconnected.\r\n";

// Every operation of the contract, each called once on a fresh service object.
struct Operation {
  const char* name;
  std::function<void(TGlossixService&)> call;
};
// Built once as a function-local static and shared by the failure tests. The count matters: each
// failure case below runs all eight entries, each on a new service object.
const std::vector<Operation>& AllOperations() {
  static const std::vector<Operation> ops = {
      {"addGroup", [](TGlossixService& s) { s.addGroup(u"g"); }},
      {"modifyGroup", [](TGlossixService& s) { s.modifyGroup(1, u"g"); }},
      {"addExpression", [](TGlossixService& s) { s.addExpression(-1, "HU", 1, u"e"); }},
      {"modifyExpression", [](TGlossixService& s) { s.modifyExpression(1, "HU", 1, u"e"); }},
      {"getGroups", [](TGlossixService& s) { s.getGroups(); }},
      {"getWordById", [](TGlossixService& s) { s.getWordById(1, "HU"); }},
      {"getWordsByGroupId", [](TGlossixService& s) { s.getWordsByGroupId(-1, ""); }},
      {"deleteWord", [](TGlossixService& s) { s.deleteWord(1000000000, "HU"); }},
  };
  return ops;
}

// The message of the error that `call` raises ("" when it raises none).
std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(Connection, AFailureToOpenLeavesEveryOperationAfterClosing) {
  TempDir dir;
  const std::string log = dir.Path() + "/cgi.log";
  const std::string missingFile = dir.Path() + "/missing.fdb";
  // The message is compared exactly, so the engine's lines of an I/O error, joined by CR LF, are
  // part of the expected text.
  struct Case {
    const char* name;
    std::string databaseName;
    std::string message;
  } cases[] = {
      {"no database name", "", "Database name is missing"},
      {"no database file", missingFile,
       "I/O error during \"open\" operation for file \"" + missingFile +
           "\"\r\nError while trying to open file\r\nNo such file or directory"},
  };
  for (const Case& c : cases) {
    for (const Operation& op : AllOperations()) {
      SCOPED_TRACE(std::string(c.name) + ", " + op.name);
      // Deleting the previous iteration's log makes the file hold only this call's entries.
      // std::remove on a file that is not there only returns an error, which is ignored.
      std::remove(log.c_str());
      ServiceSettings settings = EmbeddedSettings(log);
      settings.databaseName = c.databaseName;
      TGlossixService service(settings);
      EXPECT_EQ(ErrorOf([&] { op.call(service); }), c.message);
      EXPECT_EQ(ReadWholeFile(log), kOpenFailedLog);
    }
  }
}

// One attempt only: the server delays every fourth failed login by seconds.
TEST(Connection, AWrongPasswordEndsTheCallWithTheServersMessage) {
  TempDir dir;
  const std::string log = dir.Path() + "/cgi.log";
  // A value that cannot appear by chance, so the last check can show it is not echoed into the
  // message.
  const std::string wrongPassword = "not-the-password-4711";
  TGlossixService service(ServerSettings(log, wrongPassword));
  const std::string message = ErrorOf([&] { service.getWordById(1, "HU"); });
  EXPECT_EQ(message,
            "Your user name and password are not defined. Ask your database administrator to set up a Firebird login");
  // A login the server refuses leaves the same three entries as a database that cannot be found.
  EXPECT_EQ(ReadWholeFile(log), kOpenFailedLog);
  EXPECT_EQ(message.find(wrongPassword), std::string::npos);
}

TEST(Connection, ServerModeConnectsWithTheRightPassword) {
  TempDir dir;
  const std::string log = dir.Path() + "/cgi.log";
  const std::string password = EnvValue("GLOSSIX_TEST_SYSDBA_PASSWORD");
  TGlossixService service(ServerSettings(log, password));
  server::TArrayOfGroup groups = service.getGroups();
  EXPECT_GE(groups.size(), 4u);  // the sample groups
  const std::string text = ReadWholeFile(log);
  // A successful call frames its one query between "connected." and "close connection...". The
  // query line is followed by an empty line.
  EXPECT_EQ(text, "create connection...\r\nconnected.\r\nnew query: select * from groups\r\n\r\n"
                  "close connection...\r\ndisconnected.\r\n");
  // Neither the password nor any part of the log text may contain the password.
  EXPECT_EQ(text.find(password), std::string::npos);
}

TEST(Connection, AnUnusableLogFileMakesEveryOperationFail) {
  TempDir dir;
  const std::string target = dir.Path() + "/target.log";
  const std::string link = dir.Path() + "/link.log";
  // A link to a file that does not exist. Opening the log must fail on the link itself, and the
  // last check shows the target was never created.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  struct Case {
    const char* name;
    std::string logFile;
    std::string message;
  } cases[] = {
      {"folder missing", dir.Path() + "/no-such-folder/cgi.log",
       "Cannot create file \"" + dir.Path() + "/no-such-folder/cgi.log\". No such file or directory"},
      {"symbolic link", link, "Cannot create file \"" + link + "\". Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    for (const Operation& op : AllOperations()) {
      SCOPED_TRACE(std::string(c.name) + ", " + op.name);
      TGlossixService service(EmbeddedSettings(c.logFile));
      // The error comes from the log, before any database work, and it is the same for every
      // operation.
      EXPECT_EQ(ErrorOf([&] { op.call(service); }), c.message);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(target));  // the link was not followed
}

TEST(Connection, TheLogGrowsAndKeepsWhatWasThere) {
  TempDir dir;
  const std::string log = dir.Path() + "/cgi.log";
  // A log that already has content, to show new entries are appended after it and not written over
  // it.
  std::ofstream(log, std::ios::binary) << "earlier\r\n";
  // Each service is a temporary object destroyed at the end of its statement, so the two calls
  // give two complete frames one after the other.
  TGlossixService(EmbeddedSettings(log)).getWordById(1, "HU");
  TGlossixService(EmbeddedSettings(log)).deleteWord(1000000000, "EN");
  const std::string call1 =
      "create connection...\r\nconnected.\r\n"
      "new query: select expression,gid from expressions where id=:ID and lang=:LANG\r\n\r\n"
      "close connection...\r\ndisconnected.\r\n";
  const std::string call2 =
      "create connection...\r\nconnected.\r\n"
      "new query: delete from expressions where id=:ID and lang=:LANG\r\n\r\n"
      "close connection...\r\ndisconnected.\r\n";
  EXPECT_EQ(ReadWholeFile(log), "earlier\r\n" + call1 + call2);
  struct stat info;
  ASSERT_EQ(stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // an existing file keeps its mode
  const std::string fresh = dir.Path() + "/fresh.log";
  service::AppendLogEntry(fresh, "x");
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  // The umask can only be read by setting it, so it is set to 0 and the old value is put back at
  // once.
  mode_t mask = umask(0);
  umask(mask);
  // A newly created log gets 0640 reduced by the umask. For example, umask 077 gives 0600, and
  // umask 022 leaves 0640.
  EXPECT_EQ(info.st_mode & 0777, 0640u & ~mask);
}

// Eight processes each write 200 entries, and each entry carries 300 copies of its own process's
// letter. Two writes that interleave would leave a line that matches no expected text.
TEST(OperationLog, ProcessesAppendingAtOnceKeepEveryEntryWhole) {
  TempDir dir;
  const std::string log = dir.Path() + "/cgi.log";
  const int processes = 8, entries = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < entries; ++i) {
        service::AppendLogEntry(log, "process " + std::to_string(p) + " entry " + std::to_string(i) + " " +
                                         std::string(300, static_cast<char>('a' + p)));
      }
      // _exit skips exit handlers in the child, so stdio buffers copied from the parent are not
      // flushed a second time and gtest's handlers do not run there.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string text = ReadWholeFile(log);
  // The next entry number expected from each process. A lost, repeated or reordered entry breaks
  // the sequence.
  std::vector<int> next(processes, 0);
  size_t at = 0, lines = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(at, end - at);
    int p = -1, i = -1;
    // sscanf returns 2 only when it reads both numbers, so any other line fails here.
    ASSERT_EQ(std::sscanf(line.c_str(), "process %d entry %d", &p, &i), 2) << line;
    ASSERT_TRUE(p >= 0 && p < processes);
    EXPECT_EQ(i, next[p]++);  // each process's entries in its own order
    std::string expected = "process " + std::to_string(p) + " entry " + std::to_string(i) + " " +
                           std::string(300, static_cast<char>('a' + p));
    EXPECT_EQ(line, expected);
    at = end + 2;
    ++lines;
  }
  // 8 × 200 = 1600 lines. Together with the per-process sequence, this shows no entry is missing.
  EXPECT_EQ(lines, static_cast<size_t>(processes * entries));
}

TEST(OperationLog, AnEntryWaitsWhileAnotherProcessHoldsTheFile) {
  TempDir dir;
  const std::string log = dir.Path() + "/cgi.log";
  // The parent opens the log on its own descriptor and holds an exclusive flock before forking.
  // The child's AppendLogEntry opens the file again, so it must wait for the lock.
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0640);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  pid_t pid = fork();
  if (pid == 0) {
    try {
      service::AppendLogEntry(log, "second");
    } catch (...) {
      // A thrown error becomes exit status 1, which the parent's check reports.
      _exit(1);
    }
    _exit(0);
  }
  // The sleep gives the child time to reach the lock. If the child starts later than that, the
  // order still holds, but the test then no longer shows that it waited.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(write(fd, "first\r\n", 7), 7);
  flock(fd, LOCK_UN);
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // "first" before "second" shows the child's write came only after the parent released the lock.
  EXPECT_EQ(ReadWholeFile(log), "first\r\nsecond\r\n");
}

TEST(Settings, TheFileGivesKeyValueLinesAndTheEnvironmentOverridesThem) {
  TempDir dir;
  const std::string file = dir.Path() + "/glossix.conf";
  // The file mixes CR LF and LF line ends, a comment, a blank line, an unknown key and a line
  // without '='. None of these is an error.
  std::ofstream(file, std::ios::binary) << "# comment\r\n"
                                           "DatabaseName=/data/dict.fdb\r\n"
                                           "  UserName = SYSDBA\n"
                                           "Password=p=w with blanks \n"
                                           "\n"
                                           "LogFile=/var/log/glossix.log\n"
                                           "FirebirdRoot=/srv/fb\n"
                                           "FirebirdLock=/srv/fb-lock\n"
                                           "Unknown=ignored\n"
                                           "no equals sign\n";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    // Aggregate-initialized by position, so each list below must follow ServiceSettings' member
    // order. The expected values show the key is trimmed but the value keeps its blanks ("
    // SYSDBA", "p=w with blanks "), and only the first '=' splits a line. The client library falls
    // back to "libfbclient.so.2".
    ServiceSettings expected;
  } cases[] = {
      {"file only", {}, {"/data/dict.fdb", " SYSDBA", "p=w with blanks ", "/var/log/glossix.log",
                         "libfbclient.so.2", "/srv/fb", "/srv/fb-lock", ""}},
      {"overrides",
       {{"GLOSSIX_DATABASE", "localhost:/x.fdb"}, {"GLOSSIX_USER", "U"}, {"GLOSSIX_PASSWORD", "P"},
        {"GLOSSIX_LOG", "/tmp/x.log"}, {"GLOSSIX_CLIENT_LIBRARY", "libother.so"}},
       {"localhost:/x.fdb", "U", "P", "/tmp/x.log", "libother.so", "/srv/fb", "/srv/fb-lock", ""}},
      {"empty overrides count as unset",
       {{"GLOSSIX_DATABASE", ""}, {"GLOSSIX_PASSWORD", ""}},
       {"/data/dict.fdb", " SYSDBA", "p=w with blanks ", "/var/log/glossix.log", "libfbclient.so.2", "/srv/fb",
        "/srv/fb-lock", ""}},
  };
  const char* variables[] = {"GLOSSIX_DATABASE", "GLOSSIX_USER", "GLOSSIX_PASSWORD", "GLOSSIX_LOG",
                             "GLOSSIX_CLIENT_LIBRARY"};
  // The environment belongs to the whole process. Every override is cleared before each case and
  // again after the loop, so no value carries over into the next case or another test.
  setenv("GLOSSIX_SETTINGS", file.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* v : variables) unsetenv(v);
    for (auto [name, value] : c.environment) setenv(name, value, 1);
    ServiceSettings s = service::LoadServiceSettings();
    EXPECT_EQ(s.databaseName, c.expected.databaseName);
    EXPECT_EQ(s.userName, c.expected.userName);
    EXPECT_EQ(s.password, c.expected.password);
    EXPECT_EQ(s.logFile, c.expected.logFile);
    EXPECT_EQ(s.clientLibrary, c.expected.clientLibrary);
    EXPECT_EQ(s.firebirdRoot, c.expected.firebirdRoot);
    EXPECT_EQ(s.firebirdLock, c.expected.firebirdLock);
    EXPECT_EQ(s.problem, "");
  }
  for (const char* v : variables) unsetenv(v);

  // Without a file: no database, no credentials, the log in /tmp.
  unsetenv("GLOSSIX_SETTINGS");
  ServiceSettings none = service::LoadServiceSettings();
  EXPECT_EQ(none.databaseName, "");
  EXPECT_EQ(none.userName, "");
  EXPECT_EQ(none.password, "");
  // The only default shown without a file is the log path. The database and credentials stay
  // empty.
  EXPECT_EQ(none.logFile, "/tmp/cgi.log");
}

TEST(Settings, AnUnreadableSettingsFileFailsTheCallAfterItsFirstLogEntry) {
  TempDir dir;
  const std::string file = dir.Path() + "/missing.conf";
  const std::string log = dir.Path() + "/cgi.log";
  setenv("GLOSSIX_SETTINGS", file.c_str(), 1);
  setenv("GLOSSIX_LOG", log.c_str(), 1);
  // LoadServiceSettings does not throw for the missing file. The variables are cleared right away
  // so later tests do not see them.
  TGlossixService service(service::ServiceContext{service::LoadServiceSettings()});
  unsetenv("GLOSSIX_SETTINGS");
  unsetenv("GLOSSIX_LOG");
  // The missing settings file shows up only when an operation runs, and the log named by
  // GLOSSIX_LOG still receives the three frame entries.
  EXPECT_EQ(ErrorOf([&] { service.getGroups(); }),
            "Cannot read settings file \"" + file + "\". No such file or directory");
  EXPECT_EQ(ReadWholeFile(log), kOpenFailedLog);
}

}  // namespace
}  // namespace glossix::test
