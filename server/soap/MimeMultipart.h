// MIME multipart/related messages of the SOAP endpoint: taking a request
// apart into its parts, and framing an envelope as the root part of a reply.
// Parts are plain values; nothing here touches the request or the response.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glossix::web {

struct MimePart {
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
  std::string body;
};

// The boundary that this program writes, and the URI of the root part it names.
inline constexpr const char* kMimeResponseBoundary = "GlossixMIMEBoundary-5b1d0e7a93c4";
inline constexpr const char* kMimeRootPartUri = "urn:glossix:soap-root-part";

// True when the first 17 characters of `contentType` are "multipart/related" (case matters).
bool IsMultipartRelated(const std::string& contentType);
// The text after the first "boundary=" up to a following ";" (surrounding
// double quotes removed); "" when the content type has none.
std::string MimeBoundaryOf(const std::string& contentType);
// The parts of a multipart message, in order. Raises EMimeError for a
// missing boundary, a message without a part, or a part that is cut off.
std::vector<MimePart> ParseMultipart(std::string_view message, const std::string& boundary);

// Content type of a multipart reply: boundary and start naming the root part.
std::string MimeResponseContentType();
// A complete multipart body whose one part is `envelope` with the content type `partType`.
std::string MimeResponseBody(const std::string& envelope, const std::string& partType);
// The body of the dispatcher's fault in multipart form: one part, then the
// boundary line again without the closing hyphens.
std::string MimeFaultBody(const std::string& fault, const std::string& partType);

}  // namespace glossix::web
