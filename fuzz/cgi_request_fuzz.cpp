// Fuzz target: the CGI front end. The input is the request as a web server
// hands it over: "NAME=VALUE" lines (the environment), an empty line, and the
// body on standard input. The request is routed through the web module as in
// glossixServer, so environment values, query strings, content lengths and
// bodies reach the request object, the routing, the SOAP endpoint and the
// WSDL publisher. Besides crashes, the target checks the CGI form of the
// output (no request-derived line break inside a header line, a
// Content-Length that matches the body) and that every text/xml body is
// well-formed XML, whatever request text it quotes. Each input runs twice:
// as given with anyone allowed, and with editors and readers named and the
// signed-in user (REMOTE_USER) added when the input has none, dropped when
// it has one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "contract/Errors.h"
#include "contract/xml/XmlDocument.h"
#include "fuzz/InProcessServer.h"
#include "server/http/CGIRequest.h"

namespace {

// Aborts when the response is declared text/xml and its body does not parse.
void CheckXmlBody(const std::string& output) {
  const size_t headEnd = output.find("\r\n\r\n");
  if (headEnd == std::string::npos) return;
  const std::string_view head(output.data(), headEnd);
  if (head.find("\r\nContent-Type: text/xml") == std::string_view::npos) return;
  try {
    glossix::xml::XmlDocument::Parse(std::string_view(output).substr(headEnd + 4));
  } catch (const glossix::EDOMParseError& e) {
    std::fprintf(stderr, "A text/xml body is not well-formed XML (%s):\n%s\n", e.what(), output.c_str());
    std::abort();
  }
}

}  // namespace

using glossix::fuzz::EnvVars;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glossix::fuzz::PrepareInProcessServer("cgi_request");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  EnvVars env;
  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(at, end - at);
    at = end + 1;
    if (line.empty()) break;
    // An environment string ends at its first NUL; its name at the first "=".
    line = line.substr(0, line.find('\0'));
    size_t eq = line.find('=');
    if (eq == 0 || eq == std::string_view::npos) continue;
    env.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  std::string_view body = at < input.size() ? input.substr(at) : std::string_view();

  EnvVars other;
  for (const auto& entry : env)
    if (entry.first != "REMOTE_USER") other.push_back(entry);
  if (other.size() == env.size()) other.emplace_back("REMOTE_USER", "rita");

  glossix::web::TCGIRequest asked(glossix::web::CgiEnvironment(env), nullptr);
  const bool withHead = !asked.GetStringVariable(glossix::web::rvProtocolVersion).empty();
  for (int run = 0; run < 2; ++run) {
    glossix::fuzz::SetAccess(run == 0 ? "" : "ann", run == 0 ? "" : "ann, rita");
    std::string output = glossix::fuzz::RunInProcess(run == 0 ? env : other, body);
    glossix::fuzz::CheckCgiOutput(output, withHead);
    if (withHead) CheckXmlBody(output);
  }
  return 0;
}
