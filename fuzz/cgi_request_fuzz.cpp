// Fuzz target: the CGI front end. The input is the request as a web server
// hands it over: "NAME=VALUE" lines (the environment), an empty line, and the
// body on standard input. The request is routed through the web module as in
// glossixServer, so environment values, query strings, content lengths and
// bodies reach the request object, the routing, the SOAP endpoint and the
// WSDL publisher. Besides crashes, the target checks the CGI form of the
// output: no request-derived line break inside a header line, and a
// Content-Length that matches the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "InProcessServer.h"
#include "web/CGIRequest.h"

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

  std::string output = glossix::fuzz::RunInProcess(env, body);
  glossix::web::TCGIRequest asked(glossix::web::CgiEnvironment(env), nullptr);
  glossix::fuzz::CheckCgiOutput(output, !asked.GetStringVariable(glossix::web::rvProtocolVersion).empty());
  return 0;
}
