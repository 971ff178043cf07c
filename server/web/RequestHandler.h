// The request handler: one HTTP request in CGI form (environment, body
// reader, output writer) in, the whole answer out. Request, response and web
// module are built for the request and gone when it is answered; an error
// outside routing is answered with the server error page. The CGI process and
// any other transport call this one function; the contract is registered first.
#pragma once

#include <string>

#include "server/http/CGIRequest.h"
#include "server/http/CGIResponse.h"
#include "server/web/EngineRecovery.h"
#include "server/web/StatusCheck.h"

namespace glossix::web {

// Limits of one request (the settings RequestTimeout, MaxRequestSize,
// MaxAttributesPerElement, MaxElementsPerMessage, and Readers and Realm for
// the pages).
struct RequestLimits {
  long long timeoutSeconds = 0;   // the request's deadline (RequestDeadline); 0: none
  long long maxRequestSize = 0;   // the longest body in bytes; 0: no limit
  // Bounds on a SOAP request's envelope; one over them is answered as a
  // malformed envelope is. 0: no limit.
  long long maxAttributesPerElement = 0;
  long long maxElementsPerMessage = 0;
  // Who may read the WSDL documents and the information pages (DecideAccess;
  // empty: anyone) and the realm of the sign-in challenge for them. The
  // service decides on its operations by itself.
  std::string pageReaders{};
  std::string realm = "Glossix";
  // What the status address answers (MyWebModule); none: /status is a page.
  StatusCheck statusCheck{};
  // The embedded engine's recovery window: the deadline opens it, and SOAP
  // calls and the status are refused while it is open. Disabled: a database
  // on a server.
  EngineRecovery recovery{};
};

// Handles one request. Never raises; write failures of `output` are not
// reported. A body announced longer than the limit is answered with status
// 413 and never read; a request still running at its deadline ends the process.
void HandleWebRequest(CgiEnvironment env, ByteReader input, ByteWriter output, RequestLimits limits = {});

}  // namespace glossix::web
