/*
 * Takes multipart/related request bodies apart into MimePart values and frames an envelope as the
 * root part of a multipart reply. ParseMultipart walks from delimiter to delimiter: FindDelimiter
 * finds "--boundary" at a line start, ParseHeaders reads the part's header lines, and the body
 * runs up to the line break before the next delimiter. The writing side is built from one fixed
 * boundary and root part URI, shared by MimeResponseContentType and both body builders, so the
 * content type and the body name the same boundary and part.
 */
#include "server/soap/MimeMultipart.h"

#include "contract/TextUtil.h"
#include "server/http/WebErrors.h"

namespace glossix::web {

namespace {

// Position of the next delimiter line "--boundary" at or after `from` that
// starts a line (at the very start or after LF); npos when there is none.
size_t FindDelimiter(std::string_view message, const std::string& dashBoundary, size_t from) {
  for (size_t at = message.find(dashBoundary, from); at != std::string_view::npos;
       at = message.find(dashBoundary, at + 1)) {
    // A match inside a line does not count; the search goes on from one character past it.
    if (at == 0 || message[at - 1] == '\n') return at;
  }
  return std::string_view::npos;
}

// Parses "Name: value" lines up to the empty line; returns the offset after it.
size_t ParseHeaders(std::string_view message, size_t at, MimePart& part) {
  while (true) {
    size_t eol = message.find('\n', at);
    if (eol == std::string_view::npos) throw EMimeError("MIME part headers are not terminated");
    std::string_view line = message.substr(at, eol - at);
    // Dropping a trailing CR lets CRLF and bare LF line ends both work.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = eol + 1;
    if (line.empty()) return at;
    size_t colon = line.find(':');
    // Only the first colon splits, so "Content-ID: <a:b>" gives the name "Content-ID" and the
    // value "<a:b>"; names are kept untrimmed.
    if (colon == std::string_view::npos) throw EMimeError("Invalid MIME part header line");
    part.headers.emplace_back(std::string(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
}

std::string RootPartHeaders(const std::string& partType, size_t length) {
  // Content-Length counts the envelope bytes only, not the CRLF written before the next delimiter.
  return std::string("Content-Type: ") + partType + "\r\nContent-ID: <" + kMimeRootPartUri +
         ">\r\nContent-Location: " + kMimeRootPartUri + "\r\nContent-Length: " +
         std::to_string(length) + "\r\n\r\n";
}

}  // namespace

bool IsMultipartRelated(const std::string& contentType) {
  // A prefix test at position 0: parameters after the type are ignored and "Multipart/Related"
  // does not match.
  return contentType.rfind("multipart/related", 0) == 0;
}

std::string MimeBoundaryOf(const std::string& contentType) {
  size_t at = contentType.find("boundary=");
  if (at == std::string::npos) return "";
  // Skips the nine characters of "boundary="; for example `multipart/related; boundary="abc";
  // type=text/xml` is cut at ";" to `"abc"` and unquoted to `abc`.
  std::string boundary = contentType.substr(at + 9);
  if (size_t semi = boundary.find(';'); semi != std::string::npos) boundary.resize(semi);
  boundary = Trim(boundary);
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
    boundary = boundary.substr(1, boundary.size() - 2);
  return boundary;
}

std::vector<MimePart> ParseMultipart(std::string_view message, const std::string& boundary) {
  if (boundary.empty()) throw EMimeError("MIME boundary missing in the content type");
  const std::string dashBoundary = "--" + boundary;
  // Any text before the first delimiter is skipped.
  size_t at = FindDelimiter(message, dashBoundary, 0);
  if (at == std::string_view::npos) throw EMimeError("MIME boundary not found in the request");
  std::vector<MimePart> parts;
  while (true) {
    at += dashBoundary.size();
    // "--" right after the boundary marks the close delimiter and ends the message.
    if (message.substr(at, 2) == "--") break;  // close delimiter
    if (Trim(message.substr(at)).empty()) break;  // a last delimiter without its hyphens
    // The rest of the delimiter line is skipped; the part's headers begin on the next line.
    size_t eol = message.find('\n', at);
    if (eol == std::string_view::npos) throw EMimeError("MIME message is cut off");
    MimePart part;
    size_t bodyStart = ParseHeaders(message, eol + 1, part);
    size_t next = FindDelimiter(message, dashBoundary, bodyStart);
    if (next == std::string_view::npos) throw EMimeError("MIME message is cut off");
    // The line break before the delimiter belongs to the delimiter.
    size_t bodyEnd = next;
    // For example "<env/>\r\n--b" leaves the body "<env/>"; only one line break is removed, so a
    // body ending in a blank line keeps the earlier one.
    if (bodyEnd > bodyStart && message[bodyEnd - 1] == '\n') --bodyEnd;
    if (bodyEnd > bodyStart && message[bodyEnd - 1] == '\r') --bodyEnd;
    part.body = std::string(message.substr(bodyStart, bodyEnd - bodyStart));
    parts.push_back(std::move(part));
    // The delimiter that ended this part also starts the next one.
    at = next;
  }
  // Reached when the first delimiter is already the close delimiter.
  if (parts.empty()) throw EMimeError("MIME message has no part");
  return parts;
}

std::string MimeResponseContentType() {
  // The start parameter names the Content-ID that RootPartHeaders writes.
  return std::string("multipart/related; boundary=") + kMimeResponseBoundary + "; start=\"<" +
         kMimeRootPartUri + ">\"";
}

std::string MimeResponseBody(const std::string& envelope, const std::string& partType) {
  const std::string dashBoundary = std::string("--") + kMimeResponseBoundary;
  return dashBoundary + "\r\n" + RootPartHeaders(partType, envelope.size()) + envelope + "\r\n" +
         dashBoundary + "--\r\n";
}

std::string MimeFaultBody(const std::string& fault, const std::string& partType) {
  const std::string dashBoundary = std::string("--") + kMimeResponseBoundary;
  // The final line is the delimiter with neither closing hyphens nor a CRLF after it.
  return dashBoundary + "\r\n" + RootPartHeaders(partType, fault.size()) + fault + "\r\n" +
         dashBoundary;
}

}  // namespace glossix::web
