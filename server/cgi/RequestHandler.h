// The request handler: one HTTP request in CGI form (environment, body
// reader, output writer) in, the whole answer out. Request, response and web
// module are built for the request and gone when it is answered; an error
// outside routing is answered with the server error page. The CGI process and
// any other transport call this one function; the contract is registered first.
#pragma once

#include "server/cgi/CGIRequest.h"
#include "server/cgi/CGIResponse.h"

namespace glossix::web {

// Handles one request. Never raises; write failures of `output` are not reported.
void HandleWebRequest(CgiEnvironment env, ByteReader input, ByteWriter output);

}  // namespace glossix::web
