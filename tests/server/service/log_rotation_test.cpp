// The operation log rotated under load, as the packaged logrotate file
// rotates it (nocreate, delaycompress: the first rotation is a rename and
// the service makes the file again): through the CGI program and through
// FastCGI workers with persistent connections, both under lighttpd, every
// entry is whole, in the old file or the new one, and none is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HttpClient.h"
#include "tests/support/ScratchServer.h"
#include "tests/support/SoapCalls.h"
#include "tests/support/TempFolder.h"

namespace glossix::test {
namespace {

// The entries a getWordById call writes, in either mode.
const std::regex kEntry(
    "create connection\\.\\.\\.|connected\\.|close connection\\.\\.\\.|disconnected\\.|"
    "new query: select expression,gid from expressions where id=:ID and lang=:LANG|");
const std::string kQuery = "new query: ";

struct LogCount {
  size_t queries = 0;
  std::vector<std::string> broken;
};

// Counts the queries in the log text, and collects what is no whole entry.
void CountEntries(const std::string& text, LogCount& count) {
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string entry = text.substr(start, end - start);
    if (!std::regex_match(entry, kEntry)) count.broken.push_back(entry);
    if (entry.rfind(kQuery, 0) == 0) ++count.queries;
  }
  if (start != text.size()) count.broken.push_back("unterminated: " + text.substr(start));
}

// A mode, and the calls each of the 4 clients makes (a CGI call starts the
// program and the engine anew, so fewer of them).
struct Load {
  ScratchServer::Mode mode;
  int callsEach;
  const char* name;
};

void PrintTo(const Load& load, std::ostream* out) { *out << load.name; }

class LogRotationTest : public ::testing::TestWithParam<Load> {};

TEST_P(LogRotationTest, EveryEntryIsWholeInOneFileOrTheOther) {
  ScratchServer server(ScratchServer::kSampleData, GetParam().mode);
  ASSERT_FALSE(server.Endpoint().empty());
  const std::string rotated = server.Log() + ".1";
  const std::string body = RequestEnvelope("getWordById", IntArgument("id", 1) + StringArgument("lang", "HU"));
  const std::vector<std::string> headers = {"Content-Type: text/xml",
                                            "SOAPAction: \"" + kServiceNamespace + "#getWordById\""};

  const int clients = 4, callsEach = GetParam().callsEach;
  std::atomic<bool> stop{false};
  std::atomic<int> done{0}, running{clients};
  std::vector<std::vector<std::string>> failures(clients);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      // Up to twice the calls, while the service is slow to take up the new file.
      for (int n = 0; n < 2 * callsEach && !(stop && n >= callsEach); ++n) {
        const HttpResult answer = HttpRequest("POST", server.Endpoint(), body, headers);
        if (answer.status != 200 || answer.body.find(">kutya</value>") == std::string::npos)
          failures[c].push_back(std::to_string(answer.status) + " " + answer.error + answer.body);
        ++done;
      }
      --running;
    });
  }
  // Half-way through: rotated as logrotate does it with the packaged file;
  // then the load goes on at least until the service writes the new file.
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
  while (done < clients * callsEach / 2 && running > 0) pause();
  const int renamed = std::rename(server.Log().c_str(), rotated.c_str());
  while (ReadWholeFile(server.Log()).find(kQuery) == std::string::npos && running > 0) pause();
  stop = true;
  for (std::thread& t : threads) t.join();
  ASSERT_EQ(renamed, 0);

  for (int c = 0; c < clients; ++c) EXPECT_TRUE(failures[c].empty()) << failures[c].front();
  LogCount before, after;
  CountEntries(ReadWholeFile(rotated), before);
  CountEntries(ReadWholeFile(server.Log()), after);
  EXPECT_TRUE(before.broken.empty()) << before.broken.front();
  EXPECT_TRUE(after.broken.empty()) << after.broken.front();
  EXPECT_GT(before.queries, 0u);
  EXPECT_GT(after.queries, 0u);
  EXPECT_EQ(before.queries + after.queries, static_cast<size_t>(done));
  // The service made the new file itself, with the mode that logrotate would give it.
  struct stat info {};
  ASSERT_EQ(stat(server.Log().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

INSTANTIATE_TEST_SUITE_P(Modes, LogRotationTest,
                         ::testing::Values(Load{ScratchServer::kCgi, 40, "Cgi"},
                                           Load{ScratchServer::kFastCgi, 250, "FastCgi"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glossix::test
