// The server's answer to getWordsByGroupId(-1, "") (the whole dictionary)
// through the web server: wall time of each POST from its start to the last
// byte received, with the size of the answer and its number of records.
// Each endpoint is named so that modes can be set side by side.
// bench/list_bench.sh seeds the database, starts lighttpd and runs this.
//
//   list_bench NAME=ENDPOINT_URL... [--requests N]     default: 5 requests
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kEnvelope =
    R"(<?xml version="1.0"?>)"
    "\n"
    R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
    R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
    R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body )"
    R"(SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">)"
    R"(<NS1:getWordsByGroupId xmlns:NS1="urn:GlossixServiceIntf-IGlossixService">)"
    R"(<gid xsi:type="xsd:int">-1</gid><lang xsi:type="xsd:string"></lang>)"
    R"(</NS1:getWordsByGroupId></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

size_t Append(char* p, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(p, size * n);
  return size * n;
}

// Occurrences of `needle` in `text`.
size_t Count(const std::string& text, const char* needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> endpoints;
  int requests = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--requests") == 0 && i + 1 < argc) {
      requests = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "usage: list_bench NAME=ENDPOINT_URL... [--requests N]\n");
      return 2;
    }
    endpoints.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
  }
  if (endpoints.empty()) {
    std::fprintf(stderr, "usage: list_bench NAME=ENDPOINT_URL... [--requests N]\n");
    return 2;
  }

  curl_global_init(CURL_GLOBAL_DEFAULT);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml");
  headers = curl_slist_append(headers, "SOAPAction: \"urn:GlossixServiceIntf-IGlossixService#getWordsByGroupId\"");
  int failures = 0;
  for (const auto& [name, url] : endpoints) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kEnvelope);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    std::vector<double> ms;
    size_t records = 0, bytes = 0;
    for (int r = 0; r <= requests; ++r) {  // the first one only warms the caches
      body.clear();
      auto start = Clock::now();
      CURLcode rc = curl_easy_perform(curl);
      double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      if (rc != CURLE_OK || status != 200 || body.find("getWordsByGroupIdResponse") == std::string::npos) {
        std::fprintf(stderr, "%s: request failed (%s, status %ld)\n", name.c_str(), curl_easy_strerror(rc), status);
        ++failures;
        break;
      }
      if (r > 0) ms.push_back(elapsed);
      records = Count(body, "<item ");
      bytes = body.size();
    }
    curl_easy_cleanup(curl);
    if (ms.empty()) continue;
    std::sort(ms.begin(), ms.end());
    std::printf("server answer, getWordsByGroupId(-1, \"\"), %-8s %zu records, %zu bytes: median %7.0f ms   "
                "best %7.0f ms   (%zu requests)\n",
                name.c_str(), records, bytes, ms[ms.size() / 2], ms.front(), ms.size());
  }
  curl_slist_free_all(headers);
  curl_global_cleanup();
  return failures == 0 ? 0 : 1;
}
