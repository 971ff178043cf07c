#include "client/proxy/HTTPReqResp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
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
  explicit Connection(CurlEasy easy, std::string caFile) : easy_(std::move(easy)), caFile_(std::move(caFile)) {
    // libcurl's own store, kept so that an extra CA file adds to it.
    char* info = nullptr;
    char* path = nullptr;
    if (curl_easy_getinfo(easy_.get(), CURLINFO_CAINFO, &info) == CURLE_OK && info) systemFile_ = info;
    if (curl_easy_getinfo(easy_.get(), CURLINFO_CAPATH, &path) == CURLE_OK && path) systemPath_ = path;
    if (systemPath_.empty()) systemPath_ = "/etc/ssl/certs";
  }
  CURL* get() const { return easy_.get(); }
  // The CA file this handle was set up with: its connections were checked against it.
  const std::string& CAFile() const { return caFile_; }
  const std::string& SystemCAFile() const { return systemFile_; }
  const std::string& SystemCAPath() const { return systemPath_; }

 private:
  CurlEasy easy_;
  std::string caFile_;
  std::string systemFile_;
  std::string systemPath_;
};

namespace {

constexpr size_t kMaxStatusTextLength = 4096;
constexpr size_t kMaxErrorTextLength = 256;
constexpr size_t kMaxReservedBody = size_t{1} << 30;

// What one exchange receives: the body, the reason phrase of the last status
// line and the realm of its authentication challenge.
struct Received {
  std::string body;
  std::string reason;
  std::string realm;
};

// The body of a long request, handed to libcurl in pieces.
struct Upload {
  const std::string* body = nullptr;
  size_t offset = 0;
};

// The limit for a peer that stops sending or taking data: the time since the
// last byte moved either way, counted once the connection stands (the
// connect limit covers the time before). libcurl's own low-speed limit
// averages over its last seconds and ends several seconds late.
struct IdleWatch {
  using Clock = std::chrono::steady_clock;
  CURL* handle = nullptr;
  std::chrono::milliseconds limit{0};
  curl_off_t received = 0, sent = 0;
  Clock::time_point lastMove = Clock::now();
  bool expired = false;
};

int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto& watch = *static_cast<IdleWatch*>(user);
  const auto now = IdleWatch::Clock::now();
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(watch.handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  if (pretransfer == 0 || received != watch.received || sent != watch.sent) {
    watch.received = received;
    watch.sent = sent;
    watch.lastMove = now;
    return 0;
  }
  if (watch.limit.count() > 0 && now - watch.lastMove >= watch.limit) {
    watch.expired = true;
    return 1;
  }
  return 0;
}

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

// 'WWW-Authenticate: Digest realm="Team", nonce="..."' gives "Team".
std::string RealmOf(std::string_view line) {
  for (size_t at = 0; (at = line.find("realm=", at)) != std::string_view::npos; at += 6) {
    if (at > 0 && line[at - 1] != ' ' && line[at - 1] != ',') continue;
    std::string_view rest = line.substr(at + 6);
    std::string realm;
    if (!rest.empty() && rest.front() == '"') {
      for (size_t i = 1; i < rest.size() && rest[i] != '"'; ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        realm += rest[i];
      }
    } else {
      realm = std::string(rest.substr(0, rest.find_first_of(", \r\n")));
    }
    return realm.substr(0, kMaxStatusTextLength);
  }
  return {};
}

// "HTTP/1.1 404 Not Found\r\n" gives "Not Found"; a later status line (after
// a 100 Continue) replaces an earlier one.
// The first realm of the response's challenges is the one asked for.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto& received = *static_cast<Received*>(user);
  std::string_view line(data, size * count);
  constexpr std::string_view kLength = "content-length:";
  constexpr std::string_view kServerChallenge = "www-authenticate:";
  constexpr std::string_view kProxyChallenge = "proxy-authenticate:";
  if (StartsWithAsciiNoCase(line, kLength)) ReserveForBody(received, line.substr(kLength.size()));
  if (received.realm.empty() &&
      (StartsWithAsciiNoCase(line, kServerChallenge) || StartsWithAsciiNoCase(line, kProxyChallenge)))
    received.realm = RealmOf(line);
  if (line.starts_with("HTTP/")) {
    received.realm.clear();
    std::string_view rest = line;
    for (int field = 0; field < 2; ++field) {  // skip the version and the code
      size_t blank = rest.find(' ');
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
    received.reason = std::string(rest.substr(0, kMaxStatusTextLength));
  }
  return size * count;
}

// libcurl sends a body again after an authentication challenge.
int OnUploadSeek(void* user, curl_off_t offset, int origin) {
  auto* upload = static_cast<Upload*>(user);
  if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > upload->body->size())
    return CURL_SEEKFUNC_CANTSEEK;
  upload->offset = static_cast<size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

size_t OnUploadPiece(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  size_t piece = std::min({size * count, THTTPReqResp::kMaxSinglePostSize,
                           upload->body->size() - upload->offset});
  std::memcpy(buffer, upload->body->data() + upload->offset, piece);
  upload->offset += piece;
  return piece;
}

// OpenSSL's verification results (X509_V_ERR_*) that a user can act on.
std::string CertificateProblem(long verifyResult) {
  switch (verifyResult) {
    case 0:   // the chain was fine: libcurl's own name check failed
    case 1:   // X509_V_ERR_UNSPECIFIED, what libcurl leaves after that check
    case 62:  // X509_V_ERR_HOSTNAME_MISMATCH
      return "issued for another host name";
    case 9:  // X509_V_ERR_CERT_NOT_YET_VALID
      return "not valid yet";
    case 10:  // X509_V_ERR_CERT_HAS_EXPIRED
      return "expired";
    case 23:  // X509_V_ERR_CERT_REVOKED
      return "revoked";
    case 2:   // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT
    case 18:  // X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT
    case 19:  // X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN
    case 20:  // X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY
    case 21:  // X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE
      return "signed by an unknown authority";
    default:
      return "verification error " + std::to_string(verifyResult);
  }
}

// The one place where libcurl's error codes become the transport's error.
// `verifyResult` (CURLINFO_SSL_VERIFYRESULT) tells what was wrong with a
// refused certificate.
[[noreturn]] void RaiseTransportError(CURLcode code, long verifyResult, const THttpUrlParts& parts,
                                      const std::string& caFile, const std::string& url, const std::string& action) {
  std::string description;
  if (code == CURLE_PEER_FAILED_VERIFICATION) {
    description = "Certificate of " + parts.host + " refused: " + CertificateProblem(verifyResult);
  } else if (code == CURLE_SSL_CACERT_BADFILE && !caFile.empty()) {
    description = "Cannot use the CA file '" + caFile + "'";
  } else {
    description = std::string(curl_easy_strerror(code)).substr(0, kMaxErrorTextLength);
  }
  while (!description.empty() && (description.back() == '\r' || description.back() == '\n'))
    description.pop_back();
  throw ESOAPHTTPException(
      description + " - URL:" + WithoutUserInfo(url) + " - SOAPAction:" + (action.empty() ? "\"\"" : action), 0);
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

// The handle must not keep pointers into an exchange's locals.
void ForgetLocals(CURL* h) {
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
  curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_SEEKDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
}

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
  // A connection checked against another CA file is not reused.
  if (connection_ && connection_->CAFile() != CAFile) connection_.reset();
  if (!connection_) {
    CurlEasy easy = detail::NewCurlEasy();
    if (!easy) RaiseTransportError(CURLE_FAILED_INIT, 0, parts_, CAFile, url_, soapAction_);
    connection_ = std::make_unique<Connection>(std::move(easy), CAFile);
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
  // One request per connection at a time, kept alive: HTTP/1.1 also over TLS,
  // where libcurl would otherwise offer HTTP/2.
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_PROXY, OrNull(Proxy));
  const std::string noProxy = NoProxyList(ProxyByPass);
  curl_easy_setopt(h, CURLOPT_NOPROXY, Proxy.empty() ? nullptr : OrNull(noProxy));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // An extra CA file goes beside the system's store (the folder of hashed
  // certificates), not in its place.
  curl_easy_setopt(h, CURLOPT_CAINFO, CAFile.empty() ? OrNull(connection_->SystemCAFile()) : CAFile.c_str());
  curl_easy_setopt(h, CURLOPT_CAPATH, connection_->SystemCAPath().c_str());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, InvokeOptions.Has(soIgnoreInvalidCerts) ? 0L : 2L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(ConnectTimeout, 0)));
  IdleWatch idle;
  idle.handle = h;
  idle.limit = std::chrono::milliseconds(std::max({SendTimeout, ReceiveTimeout, 0}));
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &idle);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, idle.limit.count() > 0 ? 0L : 1L);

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
      curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, OnUploadSeek);
      curl_easy_setopt(h, CURLOPT_SEEKDATA, &upload);
    }
  } else {
    AppendHeader(headers, "Accept: */*");
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  // The same request goes again after each sign-in the user answers.
  long status = 0;
  long connects = 0;
  std::optional<TCredentialsRequest> asked;
  std::optional<TCredentials> answer;
  for (;;) {
    // Credentials only in answer to a challenge, never sent unasked.
    curl_easy_setopt(h, CURLOPT_USERNAME, OrNull(UserName));
    curl_easy_setopt(h, CURLOPT_PASSWORD, OrNull(Password));
    curl_easy_setopt(h, CURLOPT_NETRC, static_cast<long>(UseNetrc ? CURL_NETRC_OPTIONAL : CURL_NETRC_IGNORED));
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, UserName.empty() && !UseNetrc ? CURLAUTH_BASIC : CURLAUTH_ANY);
    curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, OrNull(ProxyUserName));
    curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, OrNull(ProxyPassword));
    curl_easy_setopt(h, CURLOPT_PROXYAUTH, ProxyUserName.empty() ? CURLAUTH_BASIC : CURLAUTH_ANY);
    received = Received();
    upload.offset = 0;
    idle.expired = false;
    idle.received = idle.sent = 0;
    idle.lastMove = IdleWatch::Clock::now();
    CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_ABORTED_BY_CALLBACK && idle.expired) rc = CURLE_OPERATION_TIMEDOUT;
    long more = 0;
    curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &more);
    connects += more;
    if (rc != CURLE_OK) {
      ForgetLocals(h);
      connectsOfLastExchange_ = connects;
      long verifyResult = 0;
      curl_easy_getinfo(h, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
      connection_.reset();
      RaiseTransportError(rc, verifyResult, parts_, CAFile, url_, soapAction_);
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if ((status != 401 && status != 407) || !Credentials) break;
    const bool proxy = status == 407;
    TCredentialsRequest request;
    request.host = parts_.host;
    request.port = parts_.port;
    request.realm = received.realm;
    request.secure = parts_.scheme == "https";
    request.proxy = proxy;
    request.refused = !(proxy ? ProxyUserName : UserName).empty();
    request.userName = proxy ? ProxyUserName : UserName;
    answer = Credentials->Ask(request);
    if (!answer) {
      ForgetLocals(h);
      connectsOfLastExchange_ = connects;
      connection_.reset();
      throw EAbort();
    }
    (proxy ? ProxyUserName : UserName) = answer->userName;
    (proxy ? ProxyPassword : Password) = answer->password;
    asked = request;
  }
  ForgetLocals(h);
  connectsOfLastExchange_ = connects;
  if (asked && answer) Credentials->Accepted(*asked, *answer);

  if (status >= 300 && status != 500) {
    connection_.reset();
    throw ESOAPHTTPException(received.reason + " (" + std::to_string(status) + ") - '" + WithoutUserInfo(url_) + "'",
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
