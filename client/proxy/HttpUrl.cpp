/*
 * Splits endpoint addresses with libcurl's URL parser and removes user information from addresses
 * shown in messages. Part copies each string that libcurl returns and frees it, and the parse
 * handle is released by its deleter on every return.
 */
#include "client/proxy/HttpUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace glossix::client {

namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// One part of a parsed address; nullopt when the address has no such part.
std::optional<std::string> Part(CURLU* u, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(u, which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

}  // namespace

std::optional<THttpUrlParts> SplitHttpUrl(const std::string& url) {
  CurlUrl u(curl_url());
  if (!u) return std::nullopt;
  // No default scheme: an address without one cannot be split.
  if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  THttpUrlParts parts;
  auto scheme = Part(u.get(), CURLUPART_SCHEME);  // libcurl answers it in lower case
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  parts.scheme = *scheme;
  auto host = Part(u.get(), CURLUPART_HOST);
  auto port = Part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!host || host->empty() || !port) return std::nullopt;
  parts.host = *host;
  parts.port = std::stoi(*port);
  parts.path = Part(u.get(), CURLUPART_PATH).value_or("/");
  if (auto query = Part(u.get(), CURLUPART_QUERY)) parts.path += "?" + *query;
  return parts;
}

std::string WithoutUserInfo(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + url.substr(at + 1);
}

}  // namespace glossix::client
