/*
 * Reads header values and sends one HTTP request with libcurl's easy interface. Status lines and
 * headers go into one string and the body into another, both through the same append callback.
 * Header scans that string line by line for a name.
 */
#include "tests/support/HttpClient.h"

#include <curl/curl.h>

#include <memory>

#include "contract/TextUtil.h"

namespace glossix::test {

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

size_t Append(char* data, size_t size, size_t n, void* target) {
  static_cast<std::string*>(target)->append(data, size * n);
  return size * n;
}

}  // namespace

// Walks CRLF-separated lines and returns the first one whose name before the colon matches
// case-insensitively. The value is the part after the colon passed through Trim. Lines without a
// colon, such as the status line, never match.
std::string HttpResult::Header(const std::string& name) const {
  for (size_t at = 0; at < headers.size();) {
    size_t eol = headers.find("\r\n", at);
    if (eol == std::string::npos) eol = headers.size();
    std::string line = headers.substr(at, eol - at);
    size_t colon = line.find(':');
    if (colon != std::string::npos && SameTextAscii(line.substr(0, colon), name))
      return Trim(line.substr(colon + 1));
    at = eol + 2;
  }
  return "";
}

HttpResult HttpRequest(const std::string& method, const std::string& url, const std::string& body,
                       const std::vector<std::string>& headers, long timeoutSeconds) {
  HttpResult result;
  // Any other URL returns at once with status 0 and this error, and sends nothing.
  if (url.rfind("http://127.0.0.1:", 0) != 0) {
    result.error = "tests only talk to 127.0.0.1: " + url;
    return result;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  std::unique_ptr<curl_slist, SlistDeleter> list;
  // curl_slist_append returns the list head, so ownership is handed over and taken back for each
  // header.
  for (const std::string& h : headers) list.reset(curl_slist_append(list.release(), h.c_str()));
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
  // With NOBODY, curl does not wait for a body after HEAD.
  if (method == "HEAD") curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
  // A POST gets its fields set even when the body is empty, so it goes out with a zero-length
  // body; the body must stay alive until curl_easy_perform returns.
  if (!body.empty() || method == "POST") {
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
  // Any proxy set in the environment is bypassed for every host.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, Append);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &result.headers);
  CURLcode rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) result.error = curl_easy_strerror(rc);
  // Without any answer the code read is 0, matching HttpResult's default.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  return result;
}

}  // namespace glossix::test
