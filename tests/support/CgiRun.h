// Runs the real glossixServer binary as a web server would: a fresh process
// with exactly the given environment and the given bytes on standard input.
#pragma once

#include <map>
#include <string>

namespace glossix::test {

struct CgiResult {
  int exitStatus = -1;    // exit code, or 128 + signal number
  std::string output;     // everything written to standard output
  std::string errors;     // everything written to standard error
  // The output split at the first empty line (CR LF CR LF), when there is one.
  std::string Head() const;
  std::string Body() const;
  // The value of a header line "Name: value" in the head ("" when absent).
  std::string Header(const std::string& name) const;
  // The text after "Status: " on the first line.
  std::string Status() const;
};

using CgiEnv = std::map<std::string, std::string>;

// Runs `binary` (glossixServer by default) with `env` and `input`; kills it
// after `timeoutSeconds`.
CgiResult RunCgi(const CgiEnv& env, const std::string& input = "",
                 const std::string& binary = GLOSSIX_SERVER_BIN, int timeoutSeconds = 30);

// Runs `binary` with `env` and standard input opened read-only on `stdinPath`
// (a directory gives a standard input whose reads fail); kills it after `timeoutSeconds`.
CgiResult RunCgiWithStdinFile(const CgiEnv& env, const std::string& stdinPath,
                              const std::string& binary = GLOSSIX_SERVER_BIN, int timeoutSeconds = 30);

// A POST to the SOAP endpoint at `path` with the given SOAPAction and body,
// with the environment lighttpd would give it, plus `extra` variables
// (which replace the defaults).
CgiResult PostSoap(const std::string& body, const std::string& soapAction,
                   const std::string& path = "/soap/IGlossixService", const CgiEnv& extra = {});

}  // namespace glossix::test
