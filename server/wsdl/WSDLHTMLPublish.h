// The WSDL publisher of the web module: WSDL documents under /wsdl*, the
// administration refusal, the port type listing, the information page and
// the WS-Inspection document; plus its own SOAP interface IWSDLPublish
// (WSDLPub.h). The component holds only its settings; every answer is built
// from the registries for the request at hand.
#pragma once

#include <string>

#include "server/http/CGIRequest.h"
#include "server/http/CGIResponse.h"

namespace glossix::web {

// Target namespace of the documents when the setting is left empty.
inline constexpr const char* kDefaultTargetNamespace = "http://tempuri.org/";

class TWSDLHTMLPublish {
 public:
  // Settings, fixed by the web module.
  std::string TargetNamespace = "http://glossix.example.com/wsdl/";
  bool PublishLocationAsSecure = false;  // addresses use https only for port 443

  // Answers every path under /wsdl*: the listing (/wsdl), 403 for the
  // administration paths, the WSDL document of /wsdl/<port type> or its
  // "Interface %s not found" page, an empty answer for anything else. Errors
  // while building become the publisher's error page. Always answers true.
  bool DispatchRequest(TCGIRequest& request, TCGIResponse& response);
  // The information page (the web module's route for every other path), or
  // the WS-Inspection document for /inspection.wsil. Errors leave the
  // function (the web module answers them).
  void ServiceInfo(TCGIRequest& request, TCGIResponse& response);

 private:
  void SendWsdl(const std::string& portType, TCGIRequest& request, TCGIResponse& response);
};


}  // namespace glossix::web
