/*
 * Builds the CGI answer to one request (status code and reason, header fields, extra headers,
 * cookies and body) and writes it in one SendResponse call. The request's SERVER_PROTOCOL decides
 * whether a header block is written at all. SetStatusCode and SetPage keep code and reason
 * together, so the status line shows what was set last. HeaderBlock builds every header through
 * one lambda that leaves out empty values and turns CR and LF into blanks, so no value can start a
 * new header line. The header block goes out before the body, through the same writer.
 */
#include "server/http/CGIResponse.h"

#include <cstdio>
#include <ctime>

namespace glossix::web {

namespace {

struct StatusText {
  int code;
  const char* reason;
};

// A linear scan finds the code here. A code that is not listed gets an empty reason: after
// SetStatusCode(418), the content-line form writes "Status: 200 OK".
const StatusText kStatusTexts[] = {
    {100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"},
    {202, "Accepted"}, {203, "Non-Authoritative Information"}, {204, "No Content"},
    {205, "Reset Content"}, {206, "Partial Content"}, {300, "Multiple Choices"},
    {301, "Moved Permanently"}, {302, "Moved Temporarily"}, {303, "See Other"},
    {304, "Not Modified"}, {305, "Use Proxy"}, {400, "Bad Request"}, {401, "Unauthorized"},
    {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
    {405, "Method Not Allowed"}, {406, "None Acceptable"},
    {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"},
    {410, "Gone"}, {411, "Length Required"}, {412, "Unless True"},
    {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
    {503, "Service Unavailable"}, {504, "Gateway Timeout"}};

}  // namespace

std::string StatusReason(int code) {
  for (const StatusText& s : kStatusTexts)
    if (s.code == code) return s.reason;
  return "";
}

std::string HttpDate(int64_t seconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  // gmtime_r fails for seconds that struct tm cannot hold. The empty result then drops the header,
  // because the line lambda skips empty values.
  if (gmtime_r(&t, &tm) == nullptr) return "";
  char buf[64];
  // For 0 seconds this gives "Thu, 01 Jan 1970 00:00:00 GMT", 29 characters, well inside the
  // 64-byte buffer.
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string HeaderLineText(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string BasicChallenge(const std::string& realm) {
  std::string quoted;
  for (char c : realm) {
    // Escapes each quote and backslash so the realm cannot close the quoted string early: the
    // realm a"b becomes realm="a\"b".
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "Basic realm=\"" + quoted + "\"";
}

TCGIResponse::TCGIResponse(const TCGIRequest& request, ByteWriter output)
    : TCGIResponse(std::move(output), request.GetStringVariable(rvProtocolVersion).empty() ? HeadForm::kNone
                                                                                         : HeadForm::kContentLine) {}

TCGIResponse::TCGIResponse(ByteWriter output, HeadForm head) : output_(std::move(output)), head_(head) {}

void TCGIResponse::SetStatusCode(int code) {
  // Setting the same code again keeps a reason given through SetReasonString; a new code replaces
  // the reason from the table.
  if (code == statusCode_) return;
  statusCode_ = code;
  reasonString_ = StatusReason(code);
}

void TCGIResponse::SetPage(WebPage page) {
  // Code and reason are taken as given, not looked up, so a page's own reason phrase stays. The
  // page's headers are added after any already present.
  statusCode_ = page.status;
  reasonString_ = std::move(page.reason);
  ContentType = std::move(page.contentType);
  for (auto& header : page.headers) CustomHeaders.push_back(std::move(header));
  content_ = std::move(page.body);
}

std::string TCGIResponse::HeaderBlock() const {
  std::string head;
  auto line = [&head](const std::string& name, const std::string& value) {
    if (!value.empty()) head += name + ": " + HeaderLineText(value) + "\r\n";
  };
  // The plain form writes the status exactly as set, even "404 " with an empty reason. The other
  // form falls back to "200 OK" when the reason is empty or the code is 0 or below.
  if (head_ == HeadForm::kPlain) {
    line("Status", std::to_string(statusCode_) + " " + reasonString_);
  } else {
    const bool ownReason = !reasonString_.empty() && statusCode_ > 0;
    line("Status", ownReason ? std::to_string(statusCode_) + " " + reasonString_ : "200 OK");
  }
  line("Location", Location);
  line("Allow", Allow);
  for (const std::string& cookie : Cookies) line("Set-Cookie", cookie);
  line("Derived-From", DerivedFrom);
  if (Expires > 0) line("Expires", HttpDate(Expires));
  if (LastModified > 0) line("Last-Modified", HttpDate(LastModified));
  line("Title", Title);
  // Realm is added only when both it and WWWAuthenticate are set; a Realm without a scheme is not
  // written.
  line("WWW-Authenticate", Realm.empty() || WWWAuthenticate.empty()
                               ? WWWAuthenticate
                               : WWWAuthenticate + " Realm=" + Realm);
  // Names also pass through HeaderLineText, so neither part of a custom header can break its line.
  for (const auto& [name, value] : CustomHeaders) line(HeaderLineText(name), value);
  line("Content-Version", ContentVersion);
  line("Content-Encoding", ContentEncoding);
  line("Content-Type", ContentType);
  // An empty body writes no Content-Length line.
  if (!content_.empty()) line("Content-Length", std::to_string(content_.size()));
  head += head_ == HeadForm::kPlain ? "\r\n" : "Content:\r\n\r\n";
  return head;
}

void TCGIResponse::SendResponse() {
  // kNone skips the header block, but the body is still written.
  if (head_ != HeadForm::kNone) {
    const std::string head = HeaderBlock();
    output_(head.data(), head.size());
  }
  if (!content_.empty()) output_(content_.data(), content_.size());
  // Sent() becomes true even if the writer failed, because ByteWriter reports nothing.
  sent_ = true;
}

}  // namespace glossix::web
