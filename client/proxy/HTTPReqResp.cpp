#include "client/proxy/HTTPReqResp.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "client/proxy/CurlHandles.h"
#include "contract/Errors.h"
#include "contract/TextUtil.h"

namespace glossix::client {

using detail::AppendHeader;
using detail::CurlEasy;
using detail::CurlHeaderList;

class THTTPReqResp::Connection {
 public:
  explicit Connection(CurlEasy easy) : easy_(std::move(easy)) {}
  CURL* get() const { return easy_.get(); }

 private:
  CurlEasy easy_;
};

namespace {

constexpr size_t kMaxStatusTextLength = 4096;
constexpr size_t kMaxErrorTextLength = 256;
constexpr size_t kMaxReservedBody = size_t{1} << 30;

// What one exchange receives: the body and the reason phrase of the last status line.
struct Received {
  std::string body;
  std::string reason;
};

// The body of a long request, handed to libcurl in pieces.
struct Upload {
  const std::string* body = nullptr;
  size_t offset = 0;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Received*>(user)->body.append(data, size * count);
  return size * count;
}

// Room for an announced body, so that a long one is received into one buffer
// instead of one that grows by copying; beyond kMaxReservedBody it grows as received.
void ReserveForBody(Received& received, std::string_view value) {
  size_t length = 0;
  for (char c : value) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c < '0' || c > '9' || length > kMaxReservedBody) return;
    length = length * 10 + static_cast<size_t>(c - '0');
  }
  try {
    received.body.reserve(std::min(length, kMaxReservedBody));
  } catch (const std::exception&) {
    // no room: the body grows as it arrives
  }
}

// "HTTP/1.1 404 Not Found\r\n" gives "Not Found"; a later status line (after
// a 100 Continue) replaces an earlier one.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  std::string_view line(data, size * count);
  constexpr std::string_view kLength = "content-length:";
  if (StartsWithAsciiNoCase(line, kLength)) ReserveForBody(*static_cast<Received*>(user), line.substr(kLength.size()));
  if (line.starts_with("HTTP/")) {
    std::string_view rest = line;
    for (int field = 0; field < 2; ++field) {  // skip the version and the code
      size_t blank = rest.find(' ');
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
    static_cast<Received*>(user)->reason = std::string(rest.substr(0, kMaxStatusTextLength));
  }
  return size * count;
}

size_t OnUploadPiece(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  size_t piece = std::min({size * count, THTTPReqResp::kMaxSinglePostSize,
                           upload->body->size() - upload->offset});
  std::memcpy(buffer, upload->body->data() + upload->offset, piece);
  upload->offset += piece;
  return piece;
}

// The one place where libcurl's error codes become the transport's error.
[[noreturn]] void RaiseTransportError(CURLcode code, const std::string& url, const std::string& action) {
  std::string description = std::string(curl_easy_strerror(code)).substr(0, kMaxErrorTextLength);
  while (!description.empty() && (description.back() == '\r' || description.back() == '\n'))
    description.pop_back();
  throw ESOAPHTTPException(description + " - URL:" + url + " - SOAPAction:" + (action.empty() ? "\"\"" : action), 0);
}

// A header value never carries a line break into the request.
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

// libcurl's no-proxy list is separated by commas.
std::string NoProxyList(std::string bypass) {
  std::replace_if(bypass.begin(), bypass.end(), [](char c) { return c == ';' || c == ' '; }, ',');
  return bypass;
}

const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

}  // namespace

THTTPReqResp::THTTPReqResp() : Agent("Glossix SOAP 1.0") {}

THTTPReqResp::~THTTPReqResp() = default;

bool THTTPReqResp::Connected() const { return connection_ != nullptr; }

void THTTPReqResp::SetURL(const std::string& url) {
  if (url.empty()) {
    url_.clear();
    parts_ = {};
  } else {
    auto parts = SplitHttpUrl(url);
    if (!parts) throw ESOAPHTTPException("Invalid url '" + url + "' - only supports 'http' and 'https' schemes");
    url_ = url;
    parts_ = std::move(*parts);
  }
  connection_.reset();
}

std::string THTTPReqResp::Execute(const std::string& request) { return Exchange(true, &request); }

std::string THTTPReqResp::Get() { return Exchange(false, nullptr); }

std::string THTTPReqResp::Exchange(bool post, const std::string* body) {
  if (!connection_) {
    CurlEasy easy = detail::NewCurlEasy();
    if (!easy) RaiseTransportError(CURLE_FAILED_INIT, url_, soapAction_);
    connection_ = std::make_unique<Connection>(std::move(easy));
  }
  CURL* h = connection_->get();

  // Everything is set again for each exchange, because the handle is reused.
  Received received;
  Upload upload{body, 0};
  curl_easy_setopt(h, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, OrNull(Agent));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &received);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROXY, OrNull(Proxy));
  const std::string noProxy = NoProxyList(ProxyByPass);
  curl_easy_setopt(h, CURLOPT_NOPROXY, Proxy.empty() ? nullptr : OrNull(noProxy));
  curl_easy_setopt(h, CURLOPT_USERNAME, OrNull(UserName));
  curl_easy_setopt(h, CURLOPT_PASSWORD, OrNull(Password));
  // Credentials only in answer to a challenge, never sent unasked.
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, UserName.empty() ? CURLAUTH_BASIC : CURLAUTH_ANY);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, InvokeOptions.Has(soIgnoreInvalidCerts) ? 0L : 2L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(ConnectTimeout, 0)));
  const int idleMs = std::max(SendTimeout, ReceiveTimeout);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, idleMs > 0 ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, idleMs > 0 ? static_cast<long>((idleMs + 999) / 1000) : 0L);

  CurlHeaderList headers;
  if (post) {
    if (!InvokeOptions.Has(soNoSOAPActionHeader)) {
      if (!soapAction_.empty())
        AppendHeader(headers, ("SOAPAction: \"" + OneLine(soapAction_) + "\"").c_str());
      else if (InvokeOptions.Has(soNoValueForEmptySOAPAction))
        AppendHeader(headers, "SOAPAction;");  // libcurl's way to send a header without value
      else
        AppendHeader(headers, "SOAPAction: \"\"");
    }
    AppendHeader(headers, UseUTF8InHeader ? "Content-Type: text/xml; charset=\"utf-8\"" : "Content-Type: text/xml");
    AppendHeader(headers, "Accept:");  // no accept types
    AppendHeader(headers, "Expect:");  // the body follows the headers at once
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    if (body->size() <= kMaxSinglePostSize) {
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
    } else {
      // Announced length, then pieces of at most kMaxSinglePostSize bytes.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
      curl_easy_setopt(h, CURLOPT_READFUNCTION, OnUploadPiece);
      curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    }
  } else {
    AppendHeader(headers, "Accept: */*");
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  CURLcode rc = curl_easy_perform(h);
  // The handle must not keep pointers into this call's locals.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
  curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, nullptr);

  long connects = 0;
  curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects);
  connectsOfLastExchange_ = connects;
  if (rc != CURLE_OK) {
    connection_.reset();
    RaiseTransportError(rc, url_, soapAction_);
  }

  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 300 && status != 500) {
    connection_.reset();
    throw ESOAPHTTPException(received.reason + " (" + std::to_string(status) + ") - '" + url_ + "'",
                             static_cast<int>(status));
  }

  const char* contentType = nullptr;
  curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
  contentType_ = std::string(contentType ? contentType : "").substr(0, kMaxContentTypeLength);
  if (post && (SameTextAscii(contentType_, "text/plain") || SameTextAscii(contentType_, "text/html"))) {
    connection_.reset();
    throw ESOAPHTTPException("Received content of invalid Content-Type setting: " + contentType_ +
                             " - SOAP expects \"text/xml\"");
  }
  return std::move(received.body);
}

}  // namespace glossix::client
