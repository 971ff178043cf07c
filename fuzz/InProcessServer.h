// glossixServer's request handling run inside a fuzz target: the contract
// registered as the program registers it, the dictionary service pointed at a
// database that does not exist, and one request at a time routed through the
// front end with its body and output held in memory.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace glossix::fuzz {

using EnvVars = std::vector<std::pair<std::string, std::string>>;

// Registers the server's interfaces and classes, and sets the service's
// settings through its environment overrides: an unreachable database and an
// operation log at /tmp/glossix-fuzz-<name>.log (emptied here). Call once.
void PrepareInProcessServer(const std::string& name);

// Who may call the service's writes and reads, and read its pages, from the
// next request on (the settings Editors and Readers; empty: anyone).
void SetAccess(const std::string& editors, const std::string& readers);

// Runs one CGI request with exactly `env` as its environment and `body` as
// its standard input (handed out in pieces); returns everything written.
// SOAP requests are parsed under small limits (8 attributes on one element,
// 200 elements), so that small inputs reach the refusals too.
std::string RunInProcess(const EnvVars& env, std::string_view body);

// Aborts, after printing `what` and the output, when the output breaks the
// CGI form: empty output, or a head (the text before the first empty line)
// whose first line is not a "Status:" line or whose lines are not "Name: value"
// or "Content:". `withHead` says whether the request asked for a header block.
void CheckCgiOutput(const std::string& output, bool withHead);

}  // namespace glossix::fuzz
