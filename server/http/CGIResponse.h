// The response to one request: status, headers, body as bytes or stream,
// and sending it in CGI form (the header block ends with "Content:") to its
// transport's writer.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/http/CGIRequest.h"

namespace glossix::web {

// Where the response goes (standard output in the program); failures are not reported.
using ByteWriter = std::function<void(const char* data, size_t n)>;

class TCGIResponse {
 public:
  TCGIResponse(TCGIRequest& request, ByteWriter output);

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
  // Sets the body as bytes; the content length follows unless a stream is set.
  void SetContent(std::string body);
  // Sets the body as a stream the response owns (frees the one held before).
  void SetContentStream(std::unique_ptr<std::istream> stream);
  long long ContentLength() const { return contentLength_; }

  // Writes header block (when SERVER_PROTOCOL is set) and body; sets Sent().
  void SendResponse();
  bool Sent() const { return sent_; }

  TCGIRequest& Request() { return request_; }

 private:
  // The CGI header block, from the "Status:" line to "Content:" and the empty line.
  std::string HeaderBlock() const;

  TCGIRequest& request_;
  ByteWriter output_;
  int statusCode_ = 200;
  std::string reasonString_ = "OK";
  std::string content_;
  std::unique_ptr<std::istream> contentStream_;
  long long contentLength_ = 0;
  bool sent_ = false;
};

// Reason text of a status code, "" when the table does not have it.
std::string StatusReason(int code);
// "Sun, 06 Nov 1994 08:49:37 GMT" for seconds since 1970.
std::string HttpDate(int64_t seconds);
// `text` made safe for one CGI header line: every CR and LF becomes a blank.
std::string HeaderLineText(std::string text);

}  // namespace glossix::web
