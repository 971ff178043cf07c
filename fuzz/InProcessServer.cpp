/*
 * Runs the server's web request handling inside the fuzzing process. Registration and settings
 * happen once; each later call handles one request, serves its body from memory, collects its
 * output into a string, and can check that output's CGI head. One ServiceContext, reached through
 * Context, holds the settings that PrepareInProcessServer loads, that SetAccess edits and that
 * RunInProcess reads on every call, so PrepareInProcessServer must run first.
 */
#include "fuzz/InProcessServer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "contract/GlossixServiceIntf.h"
#include "server/web/RequestHandler.h"
#include "server/service/GlossixServiceImpl.h"
#include "server/service/ServiceSettings.h"
#include "server/wsdl/ServerRegistration.h"
#include "server/wsdl/WSDLPub.h"
#include "tests/support/PieceReader.h"

namespace glossix::fuzz {
namespace {

// Created on the first call and kept for the whole process; the same object is registered with the
// service and edited by SetAccess.
service::ServiceContext& Context() {
  static service::ServiceContext context;
  return context;
}

}  // namespace

void PrepareInProcessServer(const std::string& name) {
  web::RegisterInquireSoap();
  web::RegisterWSDLPublish();
  server::RegisterGlossixServiceIntf();

  // The service takes the settings read here; no settings file, a database
  // file in a folder that does not exist, and a log of our own.
  const std::string log = "/tmp/glossix-fuzz-" + name + ".log";
  // The temporary stream creates or empties the log file and closes at the end of the statement.
  std::ofstream(log, std::ios::trunc);
  unsetenv("GLOSSIX_SETTINGS");
  setenv("GLOSSIX_DATABASE", "/nonexistent/glossix-fuzz/missing.fdb", 1);
  setenv("GLOSSIX_USER", "SYSDBA", 1);
  setenv("GLOSSIX_LOG", log.c_str(), 1);
  Context().settings = service::LoadServiceSettings();
  service::RegisterGlossixServiceImpl(Context());
}

void SetAccess(const std::string& editors, const std::string& readers) {
  Context().settings.editors = editors;
  Context().settings.readers = readers;
}

std::string RunInProcess(const EnvVars& env, std::string_view bodyBytes) {
  test::PieceReader body(bodyBytes);
  std::string output;
  // Appends each write to `output` by reference, so the writer must not be used after this call
  // returns.
  web::ByteWriter writer = [&](const char* data, size_t n) { output.append(data, n); };
  const web::RequestLimits limits{.maxAttributesPerElement = 8,
                                  .maxElementsPerMessage = 200,
                                  .pageReaders = Context().settings.readers};
  web::HandleWebRequest(web::CgiEnvironment(env), body.Reader(), writer, limits);
  return output;
}

namespace {

[[noreturn]] void Fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "CGI output check failed: %s\n--- output ---\n%s\n--- end ---\n", what, output.c_str());
  std::abort();
}

bool IsHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
  return true;
}

}  // namespace

void CheckCgiOutput(const std::string& output, bool withHead) {
  if (!withHead) return;
  if (output.empty()) Fail("no output", output);
  const size_t headEnd = output.find("\r\n\r\n");
  if (headEnd == std::string::npos) Fail("no empty line after the head", output);
  const std::string_view head(output.data(), headEnd);
  const std::string_view body = std::string_view(output).substr(headEnd + 4);
  size_t at = 0;
  bool first = true;
  // The <= also reads the last head line, which has no CRLF after it. For example, the head
  // "Status: 200 OK" (14 bytes) gives one line, then at becomes 16 and the loop ends. An empty
  // head gives one empty line, which fails the Status check.
  while (at <= head.size()) {
    size_t end = head.find("\r\n", at);
    if (end == std::string_view::npos) end = head.size();
    std::string_view line = head.substr(at, end - at);
    at = end + 2;
    // Lines are already split at CRLF, so only a lone CR or LF can remain here.
    if (line.find_first_of("\r\n") != std::string_view::npos) Fail("CR or LF inside a head line", output);
    if (first) {
      if (line.substr(0, 8) != "Status: ") Fail("first line is not a Status line", output);
      first = false;
      continue;
    }
    if (line == "Content:") continue;
    size_t colon = line.find(": ");
    if (colon == std::string_view::npos || !IsHeaderName(line.substr(0, colon))) Fail("malformed head line", output);
    // The length is compared as text: a 5-byte body needs exactly "5", so "05" fails.
    if (line.substr(0, colon) == "Content-Length" &&
        line.substr(colon + 2) != std::to_string(body.size()))
      Fail("Content-Length differs from the body's length", output);
  }
}

}  // namespace glossix::fuzz
