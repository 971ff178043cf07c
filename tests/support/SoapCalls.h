// Small pieces the service tests build their calls and read their tools
// with: an RPC request envelope of the dictionary's interface, its typed
// arguments, and the output of a shell command in KEY=VALUE lines.
#pragma once

#include <cstdio>
#include <string>

namespace glossix::test {

inline const std::string kServiceNamespace = "urn:GlossixServiceIntf-IGlossixService";

// The request envelope of `operation` with `arguments` (see IntArgument, StringArgument).
inline std::string RequestEnvelope(const std::string& operation, const std::string& arguments) {
  return R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
         R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
         "<SOAP-ENV:Body><NS1:" + operation + " xmlns:NS1=\"" + kServiceNamespace + "\">" + arguments +
         "</NS1:" + operation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}
inline std::string IntArgument(const char* name, int value) {
  return std::string("<") + name + " xsi:type=\"xsd:int\">" + std::to_string(value) + "</" + name + ">";
}
inline std::string StringArgument(const char* name, const std::string& value) {
  return std::string("<") + name + " xsi:type=\"xsd:string\">" + value + "</" + name + ">";
}

// Runs a shell command; answers its standard output (empty when it failed).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// The value of `key` in KEY=VALUE lines, "" when absent.
inline std::string LineValue(const std::string& lines, const std::string& key) {
  const size_t at = lines.find(key + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 1;
  return lines.substr(start, lines.find('\n', start) - start);
}

}  // namespace glossix::test
