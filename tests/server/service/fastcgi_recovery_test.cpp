// The service through lighttpd's FastCGI workers with persistent connections
// to a Firebird server, while that server is restarted under load: calls made
// while the server is away are answered (with a fault), the workers survive,
// and every call made once the server is back is answered normally, the
// first one of each worker attaching anew. The server is the test
// environment's own (scripts/firebird-instance.sh), never the shared one.
#include <curl/curl.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/service/ServiceTestEnv.h"

namespace glossix::test {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kEnvelope =
    R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
    R"(<SOAP-ENV:Body><NS1:getWordById xmlns:NS1="urn:GlossixServiceIntf-IGlossixService">)"
    R"(<id xsi:type="xsd:int">1</id><lang xsi:type="xsd:string">HU</lang></NS1:getWordById>)"
    R"(</SOAP-ENV:Body></SOAP-ENV:Envelope>)";

enum class Outcome { kWord, kFault, kOther };

struct Call {
  Clock::time_point start;
  Outcome outcome;
  std::string detail;
};

// Keeps calling getWordById(1, "HU") over one keep-alive connection until `stop`.
void Load(const std::string& url, const std::atomic<bool>& stop, std::vector<Call>& calls) {
  CURL* curl = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml");
  headers = curl_slist_append(headers, "SOAPAction: \"urn:GlossixServiceIntf-IGlossixService#getWordById\"");
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kEnvelope.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(p, s * n);
    return s * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  while (!stop) {
    body.clear();
    Call call{Clock::now(), Outcome::kOther, ""};
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK) {
      call.detail = curl_easy_strerror(rc);
    } else if (status == 200 && body.find(">kutya</value>") != std::string::npos) {
      call.outcome = Outcome::kWord;
    } else if (status == 200 && body.find("<faultstring>") != std::string::npos) {
      call.outcome = Outcome::kFault;
      call.detail = body;
    } else {
      call.detail = "status " + std::to_string(status) + ": " + body;
    }
    calls.push_back(std::move(call));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

// The processes whose parent is `parent` (the web server's FastCGI workers).
std::set<int> ChildrenOf(int parent) {
  std::set<int> children;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...; comm may hold blanks, so read after the last ')'.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) children.insert(pid);
  }
  if (proc) closedir(proc);
  return children;
}

TEST(FastCgiRecovery, ServiceAnswersAgainAfterTheFirebirdServerIsRestartedUnderLoad) {
  const std::string url = EnvValue("GLOSSIX_TEST_INSTANCE_URL") + "/soap/IGlossixService";
  const std::string instance = EnvValue("GLOSSIX_TEST_INSTANCE_DIR");
  const std::string log = EnvValue("GLOSSIX_TEST_INSTANCE_LOG");
  int lighttpd = std::atoi(ReadWholeFile(EnvDir() + "/lighttpd-instance/lighttpd.pid").c_str());
  ASSERT_GT(lighttpd, 0);
  const size_t logStart = ReadWholeFile(log).size();

  const int clients = 8;
  std::atomic<bool> stop{false};
  std::vector<std::vector<Call>> calls(clients);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) threads.emplace_back(Load, url, std::cref(stop), std::ref(calls[c]));

  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::set<int> workers = ChildrenOf(lighttpd);
  const Clock::time_point restartBegins = Clock::now();
  const std::string restart = std::string(GLOSSIX_SOURCE_DIR) + "/scripts/firebird-instance.sh restart '" +
                              instance + "' >/dev/null";
  const int restarted = std::system(restart.c_str());
  const Clock::time_point back = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  stop = true;
  for (std::thread& t : threads) t.join();
  ASSERT_EQ(restarted, 0);

  EXPECT_EQ(workers.size(), 2u);
  EXPECT_EQ(ChildrenOf(lighttpd), workers) << "a worker ended under the restart";

  size_t before = 0, after = 0, faults = 0;
  for (int c = 0; c < clients; ++c) {
    for (const Call& call : calls[c]) {
      SCOPED_TRACE("client " + std::to_string(c));
      // Whatever happens, each call is answered by the service itself.
      EXPECT_NE(call.outcome, Outcome::kOther) << call.detail;
      if (call.start < restartBegins) {
        ++before;
        EXPECT_EQ(call.outcome, Outcome::kWord) << call.detail;
      } else if (call.start >= back) {
        ++after;
        EXPECT_EQ(call.outcome, Outcome::kWord) << "a call after the server was back: " << call.detail;
      }
      if (call.outcome == Outcome::kFault) ++faults;
    }
  }
  EXPECT_GT(before, 20u);
  EXPECT_GT(after, 20u);
  // The workers noticed: each lost attachment is detached and attached anew.
  const std::string added = ReadWholeFile(log).substr(logStart);
  EXPECT_NE(added.find("close connection...\r\ndisconnected.\r\ncreate connection...\r\n"), std::string::npos)
      << added.substr(0, 2000);
  RecordProperty("calls_before", static_cast<int>(before));
  RecordProperty("calls_after", static_cast<int>(after));
  RecordProperty("faults_while_away", static_cast<int>(faults));
}

}  // namespace
}  // namespace glossix::test
