// The response to one request: status, headers and body, and the one place
// that writes them in CGI form to the transport's writer. The web module's
// answers close the header block with a "Content:" line; the request
// handler's own error pages use the plain form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/http/CGIRequest.h"
#include "server/http/WebPage.h"

namespace glossix::web {

// Where the response goes (standard output in the program); failures are not reported.
using ByteWriter = std::function<void(const char* data, size_t n)>;

// How the header block is written.
enum class HeadForm {
  kNone,         // no header block: the body alone (a request without SERVER_PROTOCOL)
  kContentLine,  // closed by "Content:" and the empty line; a status without reason is "200 OK"
  kPlain,        // closed by the empty line alone; the status line as set, even with an empty reason
};

class TCGIResponse {
 public:
  // The web module's form: kContentLine when the request has SERVER_PROTOCOL, else kNone.
  TCGIResponse(const TCGIRequest& request, ByteWriter output);
  TCGIResponse(ByteWriter output, HeadForm head);

  int StatusCode() const { return statusCode_; }
  // Also sets the reason text from the status table ("" for unknown codes).
  void SetStatusCode(int code);
  const std::string& ReasonString() const { return reasonString_; }
  void SetReasonString(std::string s) { reasonString_ = std::move(s); }

  std::string ContentType = "text/html";
  std::string Location, Allow, DerivedFrom, Title, WWWAuthenticate, Realm, ContentVersion, ContentEncoding;
  int64_t Expires = -1;       // seconds since 1970; only a value above 0 is written
  int64_t LastModified = -1;
  std::vector<std::pair<std::string, std::string>> CustomHeaders;
  std::vector<std::string> Cookies;

  const std::string& Content() const { return content_; }
  // Sets the body; the content length follows it.
  void SetContent(std::string body) { content_ = std::move(body); }
  long long ContentLength() const { return static_cast<long long>(content_.size()); }
  // Takes over a page: status, reason, content type, extra headers and body.
  void SetPage(WebPage page);

  // Writes the header block in its form and the body; sets Sent().
  void SendResponse();
  bool Sent() const { return sent_; }

 private:
  // The CGI header block, from the "Status:" line to the empty line that ends it.
  std::string HeaderBlock() const;

  ByteWriter output_;
  HeadForm head_;
  int statusCode_ = 200;
  std::string reasonString_ = "OK";
  std::string content_;
  bool sent_ = false;
};

// Reason text of a status code, "" when the table does not have it.
std::string StatusReason(int code);
// "Sun, 06 Nov 1994 08:49:37 GMT" for seconds since 1970.
std::string HttpDate(int64_t seconds);
// `text` made safe for one CGI header line: every CR and LF becomes a blank.
std::string HeaderLineText(std::string text);
// The WWW-Authenticate value that asks a client to sign in with Basic
// credentials for `realm` (quotes and backslashes in it escaped).
std::string BasicChallenge(const std::string& realm);

}  // namespace glossix::web
