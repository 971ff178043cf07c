// The run of one CGI process: request, response and web module are built,
// the request is routed and the response sent; an error outside routing is
// answered with the server error page. The caller registers the contract first.
#pragma once

#include <string>

#include "CGIRequest.h"
#include "CGIResponse.h"

namespace glossix::web {

// Handles the one request of the process. Never raises; write failures of
// `output` are not reported.
void RunCgiRequest(CgiEnvironment env, ByteReader input, ByteWriter output);

// Head and page of the server error page for an error of class `className`.
std::string ServerErrorOutput(const std::string& className, const std::string& message);

// Standard input and output of the process as plain byte streams. Reading
// retries interrupted calls and raises EInOutError on a failing read; writing
// gives up silently on a failing write.
size_t ReadStandardInput(char* buffer, size_t n);
void WriteStandardOutput(const char* data, size_t n);

}  // namespace glossix::web
