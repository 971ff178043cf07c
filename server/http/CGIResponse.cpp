#include "server/http/CGIResponse.h"

#include <cstdio>
#include <ctime>

namespace glossix::web {

namespace {

struct StatusText {
  int code;
  const char* reason;
};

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

constexpr size_t kStreamPiece = 8192;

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
  if (gmtime_r(&t, &tm) == nullptr) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string HeaderLineText(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

TCGIResponse::TCGIResponse(TCGIRequest& request, ByteWriter output)
    : request_(request), output_(std::move(output)) {}

void TCGIResponse::SetStatusCode(int code) {
  if (code == statusCode_) return;
  statusCode_ = code;
  reasonString_ = StatusReason(code);
}

void TCGIResponse::SetContent(std::string body) {
  content_ = std::move(body);
  if (!contentStream_) contentLength_ = static_cast<long long>(content_.size());
}

void TCGIResponse::SetContentStream(std::unique_ptr<std::istream> stream) {
  contentStream_ = std::move(stream);
  contentLength_ = 0;
  if (!contentStream_) return;
  // The size from the current position to the end, which is what gets written.
  std::istream& in = *contentStream_;
  std::streampos start = in.tellg();
  in.seekg(0, std::ios::end);
  std::streampos end = in.tellg();
  in.seekg(start);
  if (start != std::streampos(-1) && end != std::streampos(-1))
    contentLength_ = static_cast<long long>(end - start);
}

std::string TCGIResponse::HeaderBlock() const {
  std::string head;
  auto line = [&head](const std::string& name, const std::string& value) {
    if (!value.empty()) head += name + ": " + HeaderLineText(value) + "\r\n";
  };
  const bool ownReason = !reasonString_.empty() && statusCode_ > 0;
  line("Status", ownReason ? std::to_string(statusCode_) + " " + reasonString_ : "200 OK");
  line("Location", Location);
  line("Allow", Allow);
  for (const std::string& cookie : Cookies) line("Set-Cookie", cookie);
  line("Derived-From", DerivedFrom);
  if (Expires > 0) line("Expires", HttpDate(Expires));
  if (LastModified > 0) line("Last-Modified", HttpDate(LastModified));
  line("Title", Title);
  line("WWW-Authenticate", Realm.empty() || WWWAuthenticate.empty()
                               ? WWWAuthenticate
                               : WWWAuthenticate + " Realm=" + Realm);
  for (const auto& [name, value] : CustomHeaders) line(HeaderLineText(name), value);
  line("Content-Version", ContentVersion);
  line("Content-Encoding", ContentEncoding);
  line("Content-Type", ContentType);
  if (!content_.empty() || contentStream_) line("Content-Length", std::to_string(contentLength_));
  head += "Content:\r\n\r\n";
  return head;
}

void TCGIResponse::SendResponse() {
  if (!request_.GetStringVariable(rvProtocolVersion).empty()) {
    std::string head = HeaderBlock();
    output_(head.data(), head.size());
  }
  if (contentStream_) {
    char piece[kStreamPiece];
    while (contentStream_->read(piece, sizeof piece) || contentStream_->gcount() > 0)
      output_(piece, static_cast<size_t>(contentStream_->gcount()));
    contentStream_.reset();
  } else if (!content_.empty()) {
    output_(content_.data(), content_.size());
  }
  sent_ = true;
}

}  // namespace glossix::web
