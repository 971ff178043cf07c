// THTTPSoapDispatcher: the HTTP side of the SOAP endpoint. It takes the SOAP
// action, the path and the envelope from the request, hands them to its
// invoker (IHTTPSoapDispatch, not owned) and writes the answer into the
// response; failures before or outside the invoker become its own fault.
#pragma once

#include <string>
#include <string_view>

#include "server/http/WebDispatch.h"
#include "server/soap/SOAPInvoker.h"

namespace glossix::web {

class THTTPSoapDispatcher : public IWebDispatch {
 public:
  explicit THTTPSoapDispatcher(IHTTPSoapDispatch* dispatcher = nullptr) : dispatcher_(dispatcher) {}

  void SetDispatcher(IHTTPSoapDispatch* dispatcher) { dispatcher_ = dispatcher; }

  TMethodType MethodType() const override { return mtPost; }
  std::string PathInfo() const override { return "soap*"; }
  // Always handles the request (status 200 with the invoker's envelope, or
  // 500 with the dispatcher fault); answers false only when even the fault
  // cannot be written.
  bool DispatchRequest(TCGIRequest& request, TCGIResponse& response) override;

 private:
  IHTTPSoapDispatch* dispatcher_;
};

// The envelope bytes of a plain request: exactly the content length of the
// body the request read, viewed in place. Raises "Stream write error" for an
// absent or unreadable length and "Stream read error" when fewer bytes arrived.
std::string_view ReadRequestStream(const TCGIRequest& request);

}  // namespace glossix::web
