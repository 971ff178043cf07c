#include "server/http/CGIRequest.h"

#include <algorithm>
#include <limits>

#include "contract/TextUtil.h"
#include "server/http/WebErrors.h"

namespace glossix::web {

namespace {

// Environment names of the request variables, by index ("" for the body).
const char* const kVariableNames[] = {
    "REQUEST_METHOD", "SERVER_PROTOCOL", "URL", "QUERY_STRING", "PATH_INFO", "PATH_TRANSLATED",
    "HTTP_CACHE_CONTROL", "HTTP_DATE", "HTTP_ACCEPT", "HTTP_FROM", "HTTP_HOST",
    "HTTP_IF_MODIFIED_SINCE", "HTTP_REFERER", "HTTP_USER_AGENT", "HTTP_CONTENT_ENCODING",
    "HTTP_CONTENT_TYPE", "HTTP_CONTENT_LENGTH", "HTTP_CONTENT_VERSION", "HTTP_DERIVED_FROM",
    "HTTP_EXPIRES", "HTTP_TITLE", "REMOTE_ADDR", "REMOTE_HOST", "SCRIPT_NAME", "SERVER_PORT",
    "", "HTTP_CONNECTION", "HTTP_COOKIE", "HTTP_AUTHORIZATION"};
constexpr int kVariableCount = sizeof kVariableNames / sizeof kVariableNames[0];

// Decimal integer with an optional sign; nullopt for anything else or overflow.
std::optional<long long> ParseDecimal(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int digit = text[i] - '0';
    if (value > (std::numeric_limits<long long>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits QUERY_STRING into raw fields: "&" separates, CR and LF end a field
// and are skipped at the start of one, and a field that opens with a double
// quote runs to the next double quote (an "&" right after it is its separator).
std::vector<std::string> SplitQuery(const std::string& q) {
  std::vector<std::string> fields;
  size_t i = 0;
  const size_t n = q.size();
  while (i < n) {
    while (i < n && (q[i] == '\r' || q[i] == '\n')) ++i;
    if (i >= n) break;
    if (q[i] == '"') {
      size_t close = q.find('"', i + 1);
      if (close == std::string::npos) {
        fields.push_back(q.substr(i + 1));
        break;
      }
      fields.push_back(q.substr(i + 1, close - i - 1));
      i = close + 1;
      if (i < n && q[i] == '&') ++i;
      continue;
    }
    size_t end = q.find_first_of("&\r\n", i);
    if (end == std::string::npos) {
      fields.push_back(q.substr(i));
      break;
    }
    fields.push_back(q.substr(i, end - i));
    i = q[end] == '&' ? end + 1 : end;
  }
  return fields;
}

}  // namespace

TCGIRequest::TCGIRequest(CgiEnvironment env, ByteReader input, long long maxContentLength)
    : env_(std::move(env)), input_(std::move(input)) {
  const std::string method = GetStringVariable(rvMethod);
  if (SameTextAscii(method, "GET")) methodType_ = mtGet;
  else if (SameTextAscii(method, "PUT")) methodType_ = mtPut;
  else if (SameTextAscii(method, "POST")) methodType_ = mtPost;
  else if (SameTextAscii(method, "HEAD")) methodType_ = mtHead;
  else methodType_ = mtAny;

  // Room for the announced body up to 1 MB at once, so a body of that size is
  // held once and not in a doubled buffer; beyond that it grows with what
  // arrives, so a content length far beyond the real body costs nothing. No
  // byte past the content length is read.
  const long long length = ContentLength();
  if (maxContentLength >= 0 && length > maxContentLength) throw ERequestTooLarge(length, maxContentLength);
  if (length <= 0) return;
  constexpr long long kReserved = 1 << 20;
  content_.reserve(static_cast<size_t>(std::min(length, kReserved)));
  constexpr size_t kChunk = 65536;
  unsigned long long remaining = static_cast<unsigned long long>(length);
  while (remaining > 0) {
    size_t want = static_cast<size_t>(std::min<unsigned long long>(remaining, kChunk));
    size_t old = content_.size();
    content_.resize(old + want);
    size_t got = ReadClient(content_.data() + old, want);
    content_.resize(old + got);
    if (got == 0) break;
    remaining -= got;
  }
}

std::string TCGIRequest::GetFieldByName(const std::string& name) const {
  std::optional<std::string> value = env_.Get(name);
  if (value && !value->empty()) return *value;
  // Only from a header's name to the web server's own name for the same
  // header (HTTP_CONTENT_TYPE to CONTENT_TYPE), never the other way: the
  // HTTP_ names are the client's to choose, so a header "Path-Info" or
  // "Remote-User" must never stand in for what the web server sets.
  if (!StartsWithAsciiNoCase(name, "HTTP_")) return "";
  return env_.Get(name.substr(5)).value_or("");
}

std::string TCGIRequest::GetStringVariable(int index) const {
  if (index == rvContent) return content_;
  if (index < 0 || index >= kVariableCount) return "";
  return GetFieldByName(kVariableNames[index]);
}

long long TCGIRequest::GetIntegerVariable(int index) const {
  return ParseDecimal(GetStringVariable(index)).value_or(-1);
}

size_t TCGIRequest::ReadClient(char* buffer, size_t n) {
  if (!input_ || n == 0) return 0;
  return input_(buffer, n);
}

const std::vector<std::string>& TCGIRequest::QueryFields() {
  if (queryBuilt_) return queryFields_;
  // Built once: a decoding error keeps the fields before it and is raised only here.
  queryBuilt_ = true;
  for (const std::string& raw : SplitQuery(Query())) queryFields_.push_back(DecodeUrlField(raw));
  return queryFields_;
}

std::string TCGIRequest::QueryFieldValue(const std::string& name) {
  for (const std::string& field : QueryFields()) {
    size_t eq = field.find('=');
    std::string fieldName = eq == std::string::npos ? field : field.substr(0, eq);
    if (SameTextAscii(fieldName, name)) return eq == std::string::npos ? "" : field.substr(eq + 1);
  }
  return "";
}

std::string DecodeUrlField(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else if (i + 1 < field.size() && field[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (i + 2 >= field.size()) {
      throw EWebBrokerException("Error decoding URL style (%XX) encoded string at position " +
                                std::to_string(i + 1));
    } else {
      int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
      if (hi < 0 || lo < 0)
        throw EWebBrokerException("Invalid URL encoded character (" + field.substr(i, 3) +
                                  ") at position " + std::to_string(i + 1));
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
  }
  return out;
}

}  // namespace glossix::web
