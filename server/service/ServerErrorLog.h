// The web server's error log: what a server process writes to its standard
// error ends up there (CGI and FastCGI alike). For failures that must not
// change the answer to the client, such as an operation log entry that
// cannot be written after the call's changes are stored.
#pragma once

#include <string>

namespace glossix::service {

// Writes "glossixServer: <message>" and a line end to standard error, in one
// write; never fails.
void ReportToErrorLog(const std::string& message) noexcept;

}  // namespace glossix::service
