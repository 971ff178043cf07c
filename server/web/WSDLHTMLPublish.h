// The WSDL publisher of the web module: WSDL documents under /wsdl*, the
// administration refusal, the port type listing, the information page and
// the WS-Inspection document; plus its own SOAP interface IWSDLPublish.
#pragma once

#include <string>

#include "WebDispatch.h"

namespace glossix::web {

class TWSDLHTMLPublish : public IWebDispatch {
 public:
  TMethodType MethodType() const override { return mtAny; }
  std::string PathInfo() const override { return "wsdl*"; }
  bool DispatchRequest(TwmDict& sender, TCGIRequest& request, TCGIResponse& response) override;
  // The information page (default action of the web module); leaves `handled` true.
  void ServiceInfo(TCGIRequest& request, TCGIResponse& response, bool& handled);
};

// Enters IWSDLPublish with its documentation and explicit SOAP action, and TWSDLPublish.
void RegisterWSDLPublish();

}  // namespace glossix::web
