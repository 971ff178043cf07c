// THTTPSoapDispatcher: the HTTP side of the SOAP endpoint. It takes the SOAP
// action, the path and the envelope from the request, hands them to its
// invoker (IHTTPSoapDispatch, not owned) and writes the answer into the
// response; failures before or outside the invoker become its own fault.
#pragma once

#include <string>
#include <string_view>

#include "server/http/CGIRequest.h"
#include "server/http/CGIResponse.h"
#include "server/soap/HTTPSoapInvoker.h"

namespace glossix::web {

class THTTPSoapDispatcher {
 public:
  explicit THTTPSoapDispatcher(IHTTPSoapDispatch* dispatcher = nullptr) : dispatcher_(dispatcher) {}

  void SetDispatcher(IHTTPSoapDispatch* dispatcher) { dispatcher_ = dispatcher; }

  // Always handles the request (status 200 with the invoker's envelope, or
  // 500 with the dispatcher fault; a call refused for its caller is answered
  // with its fault under 401 and a Basic challenge when nobody is signed
  // in, else 403); answers false only when even the fault cannot be written.
  bool DispatchRequest(TCGIRequest& request, TCGIResponse& response);

 private:
  IHTTPSoapDispatch* dispatcher_;
};

// The envelope bytes of a plain request: exactly the content length of the
// body the request read, viewed in place. Raises "Stream write error" for an
// absent or unreadable length and "Stream read error" when fewer bytes arrived.
std::string_view ReadRequestStream(const TCGIRequest& request);

}  // namespace glossix::web
