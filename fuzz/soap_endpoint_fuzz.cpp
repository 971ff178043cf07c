// Fuzz target: the SOAP endpoint with its request reader. The input is the
// SOAPAction header on the first line, PATH_INFO on the second, and the POST
// body after it; the rest of the request is what lighttpd sends for a SOAP
// call. The dictionary's database does not exist, so every call that reaches
// an operation fails to connect and is answered with a fault. Every answer on
// a /soap path must be a well-formed SOAP envelope that a client can parse,
// whatever bytes of the request its fault message quotes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "contract/Errors.h"
#include "contract/TextUtil.h"
#include "contract/xml/XmlDocument.h"
#include "fuzz/InProcessServer.h"

namespace {

// The next line of `input` from `at` (without its LF); moves `at` past it.
std::string_view NextLine(std::string_view input, size_t& at) {
  if (at >= input.size()) return {};
  size_t end = input.find('\n', at);
  if (end == std::string_view::npos) end = input.size();
  std::string_view line = input.substr(at, end - at);
  at = end + 1;
  return line;
}

// Aborts unless the body of `output` is an XML document whose element is an Envelope.
void CheckEnvelope(const std::string& output) {
  const size_t headEnd = output.find("\r\n\r\n");
  const std::string_view body = std::string_view(output).substr(headEnd + 4);
  try {
    auto doc = glossix::xml::XmlDocument::Parse(body);
    if (doc.DocumentElement() && doc.DocumentElement().LocalName() == "Envelope") return;
    std::fprintf(stderr, "The answer is no SOAP envelope:\n%s\n", output.c_str());
  } catch (const glossix::EDOMParseError& e) {
    std::fprintf(stderr, "The answer is not well-formed XML (%s):\n%s\n", e.what(), output.c_str());
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glossix::fuzz::PrepareInProcessServer("soap_endpoint");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  std::string_view action = NextLine(input, at);
  std::string_view path = NextLine(input, at);
  std::string_view body = at < input.size() ? input.substr(at) : std::string_view();
  // Environment strings end at their first NUL.
  action = action.substr(0, action.find('\0'));
  path = path.substr(0, path.find('\0'));

  glossix::fuzz::EnvVars env = {
      {"REQUEST_METHOD", "POST"},
      {"SERVER_PROTOCOL", "HTTP/1.1"},
      {"PATH_INFO", std::string(path)},
      {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"},
      {"HTTP_HOST", "127.0.0.1:8080"},
      {"SERVER_PORT", "8080"},
      {"CONTENT_TYPE", "text/xml"},
      {"CONTENT_LENGTH", std::to_string(body.size())},
      {"HTTP_SOAPACTION", std::string(action)},
  };
  const std::string output = glossix::fuzz::RunInProcess(env, body);
  glossix::fuzz::CheckCgiOutput(output, true);
  // The endpoint takes POSTs on /soap*; other paths get pages.
  if (glossix::StartsWithAsciiNoCase(path, "/soap")) CheckEnvelope(output);
  return 0;
}
