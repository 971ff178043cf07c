#include "server/service/SqlMarkers.h"

namespace glossix::service {
namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

// The index just after the quoted text, comment or single character at `at`.
size_t SkipLiteralOrComment(std::string_view sql, size_t at) {
  char c = sql[at];
  if (c == '\'' || c == '"') {
    // A doubled quote inside the text stands for one quote and does not end it.
    size_t end = sql.find(c, at + 1);
    while (end != std::string_view::npos && end + 1 < sql.size() && sql[end + 1] == c) {
      end = sql.find(c, end + 2);
    }
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
    size_t end = sql.find('\n', at);
    return end == std::string_view::npos ? sql.size() : end + 1;
  }
  if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') {
    size_t end = sql.find("*/", at + 2);
    return end == std::string_view::npos ? sql.size() : end + 2;
  }
  return at + 1;
}

}  // namespace

PositionalSql ToPositionalMarkers(std::string_view sql) {
  PositionalSql out;
  size_t at = 0;
  while (at < sql.size()) {
    if (sql[at] == ':' && at + 1 < sql.size() && IsNameStart(sql[at + 1])) {
      size_t end = at + 2;
      while (end < sql.size() && IsNamePart(sql[end])) ++end;
      out.markers.emplace_back(sql.substr(at + 1, end - at - 1));
      out.text += '?';
      at = end;
      continue;
    }
    size_t next = SkipLiteralOrComment(sql, at);
    out.text.append(sql.substr(at, next - at));
    at = next;
  }
  return out;
}

}  // namespace glossix::service
