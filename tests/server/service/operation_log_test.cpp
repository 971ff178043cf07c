// The operation log under faults: a write that fails or stops short leaves
// the file as it was before the entry, a log path that is no regular file is
// refused at once, and the wait for another process's lock has an end.
// Faults come from a full tmpfs where mounting one is allowed and from a
// file system stand-in otherwise.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "contract/Errors.h"
#include "server/service/LogFileSystem.h"
#include "server/service/OperationLog.h"
#include "tests/support/TempFolder.h"

namespace glossix::test {
namespace {

using namespace std::chrono_literals;
using service::AppendLogEntry;
using service::LogFileSystem;

// The message of the error that `call` raises ("" when it raises none).
template <class Call>
std::string ErrorOf(Call call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Lets `goodBytes` bytes through (the first write may stop short there), then
// fails every write with `error` (0: the write answers 0 bytes).
class FailingWrites : public LogFileSystem {
 public:
  FailingWrites(size_t goodBytes, int error) : left_(goodBytes), error_(error) {}
  ssize_t Write(int fd, const void* data, size_t n) override {
    if (left_ == 0) {
      if (error_ == 0) return 0;
      errno = error_;
      return -1;
    }
    ssize_t put = LogFileSystem::Write(fd, data, std::min(n, left_));
    if (put > 0) left_ -= static_cast<size_t>(put);
    return put;
  }

 private:
  size_t left_;
  int error_;
};

TEST(OperationLogFaults, AFailedOrShortWriteLeavesNoPartOfTheEntry) {
  struct Case {
    const char* name;
    size_t goodBytes;
    int error;
    const char* reason;
  } cases[] = {
      {"disk full at once", 0, ENOSPC, "No space left on device"},
      {"disk full after part of the entry", 5, ENOSPC, "No space left on device"},
      {"input/output error after part", 9, EIO, "Input/output error"},
      {"write makes no progress", 3, 0, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const std::string log = dir.Path() + "/cgi.log";
    AppendLogEntry(log, "create connection...");
    const std::string before = ReadWholeFile(log);
    FailingWrites files(c.goodBytes, c.error);
    EXPECT_EQ(ErrorOf([&] { AppendLogEntry(log, "disconnected.", 1s, files); }),
              "Cannot write file \"" + log + "\". " + c.reason);
    EXPECT_EQ(ReadWholeFile(log), before);
    // The next writer starts on a line of its own.
    AppendLogEntry(log, "create connection...");
    EXPECT_EQ(ReadWholeFile(log), before + "create connection...\r\n");
  }
}

// Runs `body` in a child process with a private mount namespace (and a user
// namespace when not root); answers the child's exit code, or -1 when such a
// namespace cannot be had here.
template <class Body>
int InOwnMountNamespace(Body body) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    int flags = CLONE_NEWNS | (geteuid() == 0 ? 0 : CLONE_NEWUSER);
    char ok = unshare(flags) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (write(ready[1], &ok, 1) != 1 || !ok) _exit(99);
    _exit(body());
  }
  close(ready[1]);
  char ok = 0;
  bool reported = read(ready[0], &ok, 1) == 1;
  close(ready[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!reported || !ok) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(OperationLogFaults, AFullFileSystemKeepsEveryEntryWhole) {
  TempFolder dir;
  const std::string mountPoint = dir.Path() + "/small";
  std::filesystem::create_directory(mountPoint);
  const std::string copy = dir.Path() + "/log-at-end";
  // The child fills a 16 KB tmpfs with entries of odd length until one fails,
  // and keeps a copy of the log for the parent to check.
  int code = InOwnMountNamespace([&] {
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0) return 98;
    const std::string log = mountPoint + "/cgi.log";
    int failures = 0;
    std::string lastError;
    for (int i = 0; i < 2000 && failures < 3; ++i) {
      std::string error = ErrorOf([&] { AppendLogEntry(log, "entry " + std::to_string(i) + " disconnected."); });
      if (!error.empty()) {
        ++failures;
        lastError = error;
      }
    }
    std::ofstream(copy, std::ios::binary) << ReadWholeFile(log);
    std::ofstream(copy + ".error", std::ios::binary) << lastError;
    return failures > 0 ? 0 : 97;
  });
  if (code == -1) GTEST_SKIP() << "no private mount namespace here; the stand-in test covers the fault";
  ASSERT_EQ(code, 0) << "98: tmpfs not mounted, 97: the small file system never filled";
  const std::string text = ReadWholeFile(copy);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  std::istringstream lines(text);
  std::string line;
  int expected = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line, "entry " + std::to_string(expected++) + " disconnected.\r");
  }
  EXPECT_EQ(ReadWholeFile(copy + ".error"),
            "Cannot write file \"" + mountPoint + "/cgi.log\". No space left on device");
}

TEST(OperationLogFaults, ALogThatIsNoRegularFileIsRefusedAtOnce) {
  TempFolder dir;
  const std::string fifo = dir.Path() + "/fifo.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.Path() + "/folder.log";
  std::filesystem::create_directory(folder);
  struct Case {
    const char* name;
    std::string path;
    bool withReader;
    std::string reason;
  } cases[] = {
      {"FIFO without a reader", fifo, false, "Not a regular file"},
      {"FIFO with a reader", fifo, true, "Not a regular file"},
      {"character device", "/dev/null", false, "Not a regular file"},
      {"folder", folder, false, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reader = c.withReader ? open(c.path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { AppendLogEntry(c.path, "create connection..."); }),
              "Cannot create file \"" + c.path + "\". " + c.reason);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    if (reader >= 0) {
      char byte;
      EXPECT_LE(read(reader, &byte, 1), 0);  // nothing reached the reader
      close(reader);
    }
  }
}

TEST(OperationLog, AnEntryGoesToTheFileThePathNamesNowAfterARenameOrRemoval) {
  TempFolder dir;
  const std::string log = dir.Path() + "/cgi.log";
  AppendLogEntry(log, "first");
  ASSERT_EQ(rename(log.c_str(), (log + ".1").c_str()), 0);
  AppendLogEntry(log, "second");
  EXPECT_EQ(ReadWholeFile(log + ".1"), "first\r\n");
  EXPECT_EQ(ReadWholeFile(log), "second\r\n");
  ASSERT_EQ(unlink(log.c_str()), 0);
  AppendLogEntry(log, "third");
  EXPECT_EQ(ReadWholeFile(log), "third\r\n");
}

TEST(OperationLogFaults, TheWaitForAnotherProcessesLockEnds) {
  TempFolder dir;
  const std::string log = dir.Path() + "/cgi.log";
  AppendLogEntry(log, "first");
  // flock locks belong to the open file: this descriptor stands for another process.
  int holder = open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { AppendLogEntry(log, "second", 300ms); }),
            "Cannot create file \"" + log + "\". Resource temporarily unavailable");
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 3s);
  close(holder);
  AppendLogEntry(log, "third", 300ms);
  EXPECT_EQ(ReadWholeFile(log), "first\r\nthird\r\n");
}

}  // namespace
}  // namespace glossix::test
