// getWordById end to end through lighttpd, set beside two floors: a trivial
// compiled CGI program under the same lighttpd (the cost of HTTP and of
// starting a process), and a minimal C program that attaches, runs one
// select and detaches (the cost of the database work), started directly.
// Prints the mean and median of each and the ratio of getWordById to the sum
// of the floors; the floor program is also timed through lighttpd.
// bench/dict_bench.sh builds the floors, starts lighttpd and runs this.
//
//   dict_bench BASE_URL FLOOR_ATTACH_BINARY [requests]     default: 40 requests
//   (BASE_URL up to /cgi-bin; the floor binary's environment is this one's)
#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double mean = 0, median = 0;  // milliseconds
};

Figures Summarize(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  Figures f;
  f.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  f.median = ms[ms.size() / 2];
  return f;
}

// Times `run` `count` times after three unmeasured runs; stops at the first failure.
Figures Measure(const char* name, int count, const std::function<bool()>& run) {
  for (int i = 0; i < 3; ++i) {
    if (!run()) {
      std::fprintf(stderr, "%s failed\n", name);
      std::exit(1);
    }
  }
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    auto start = Clock::now();
    if (!run()) {
      std::fprintf(stderr, "%s failed\n", name);
      std::exit(1);
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  Figures f = Summarize(ms);
  std::printf("%-36s mean %7.2f ms   median %7.2f ms\n", name, f.mean, f.median);
  return f;
}

size_t Append(char* p, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(p, size * n);
  return size * n;
}

// One keep-alive client; a request succeeds on status 200 and `expect` in the body.
class Client {
 public:
  Client() : curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
  }
  ~Client() { curl_easy_cleanup(curl_); }

  bool Get(const std::string& url, const char* expect) {
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    return Perform(expect);
  }

  bool Post(const std::string& url, const std::string& body, curl_slist* headers, const char* expect) {
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    return Perform(expect);
  }

 private:
  bool Perform(const char* expect) {
    body_.clear();
    long status = 0;
    if (curl_easy_perform(curl_) != CURLE_OK) return false;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 && body_.find(expect) != std::string::npos;
  }

  CURL* curl_;
  std::string body_;
};

bool RunDirect(const char* binary) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  char* argv[] = {const_cast<char*>(binary), nullptr};
  int rc = posix_spawn(&pid, binary, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dict_bench BASE_URL FLOOR_ATTACH_BINARY [requests]\n");
    return 2;
  }
  const std::string base = argv[1];
  const char* floorBinary = argv[2];
  const int count = argc > 3 ? std::atoi(argv[3]) : 40;
  curl_global_init(CURL_GLOBAL_DEFAULT);

  const std::string envelope =
      R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
      R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
      R"(SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body>)"
      R"(<NS1:getWordById xmlns:NS1="urn:GlossixServiceIntf-IGlossixService">)"
      R"(<id xsi:type="xsd:int">5</id><lang xsi:type="xsd:string">HU</lang>)"
      R"(</NS1:getWordById></SOAP-ENV:Body></SOAP-ENV:Envelope>)";
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml");
  headers = curl_slist_append(headers, "SOAPAction: \"urn:GlossixServiceIntf-IGlossixService#getWordById\"");

  Client client;
  std::printf("%d requests each, one client, keep-alive\n", count);
  Figures trivial = Measure("trivial CGI through lighttpd", count,
                            [&] { return client.Get(base + "/floor_cgi.cgi", "ok"); });
  Figures attach = Measure("attach+select+detach, direct", count, [&] { return RunDirect(floorBinary); });
  Figures attachHttp = Measure("attach+select+detach through lighttpd", count,
                               [&] { return client.Get(base + "/floor_attach.cgi", " 2"); });
  Figures word = Measure("getWordById through lighttpd", count, [&] {
    return client.Post(base + "/glossixServer.cgi/soap/IGlossixService", envelope, headers, "<gid xsi:type=\"xsd:int\">2</gid>");
  });
  curl_slist_free_all(headers);

  std::printf("ratio getWordById / (trivial CGI + attach direct):  mean %.2f   median %.2f\n",
              word.mean / (trivial.mean + attach.mean), word.median / (trivial.median + attach.median));
  std::printf("ratio getWordById / attach through lighttpd:        mean %.2f   median %.2f\n",
              word.mean / attachHttp.mean, word.median / attachHttp.median);
  curl_global_cleanup();
  return 0;
}
