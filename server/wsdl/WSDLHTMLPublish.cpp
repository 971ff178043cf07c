/*
 * Answers the publisher's requests. DispatchRequest uses the last two path segments to choose
 * between the port type listing, a 403 page, a WSDL document and an empty answer. SendWsdl builds
 * that document from the registry entry and the ports of the port-address file, or from a default
 * port. ServiceInfo serves the information page or the WS-Inspection document, rebuilt from the
 * registries on each request.
 */
#include "server/wsdl/WSDLHTMLPublish.h"

#include "contract/TextUtil.h"
#include "server/pages/ErrorPages.h"
#include "server/pages/InfoPage.h"
#include "server/pages/PortTypeListing.h"
#include "server/wsdl/PublishedPortTypes.h"
#include "server/wsdl/PortAddressFile.h"
#include "server/wsdl/PublishPath.h"
#include "server/wsdl/ServiceLocation.h"
#include "server/wsdl/WsdlDocument.h"
#include "server/wsdl/WSInspection.h"

namespace glossix::web {

bool TWSDLHTMLPublish::DispatchRequest(TCGIRequest& request, TCGIResponse& response) {
  const PublishPath path = SplitPublishPath(request.PathInfo());
  const std::string& last = path.last;
  const std::string& previous = path.previous;

  try {
    // The checks run in this order, so "/wsdl/wsdl" shows the listing and "/wsdl/admin" is refused
    // before it could be read as a port type named admin.
    if (last == "wsdl") {
      response.SetContent(
          PortTypeListingPage(ProgramName(), ServiceBaseAddress(request, PublishLocationAsSecure), request.PathInfo(),
                              PublishedPortTypes()));
    } else if (last == "admin" || previous == "admin") {
      response.SetStatusCode(403);
      response.ContentType = "text/html";
      response.SetContent(ForbiddenPage());
    } else if (previous == "wsdl") {
      SendWsdl(last, request, response);
    } else {
      // A path that matches none of the rules gets an empty body and no content type.
      response.ContentType = "";
      response.SetContent("");
    }
  } catch (...) {
    // An error is answered with status 200 and an HTML error page, and the request is still
    // reported as handled.
    response.SetStatusCode(200);
    response.ContentType = "text/html";
    response.SetContent(PublisherErrorPage(std::current_exception()));
  }
  return true;
}

void TWSDLHTMLPublish::SendWsdl(const std::string& portType, TCGIRequest& request, TCGIResponse& response) {
  // The name is matched as the path wrote it; an unknown name gets a not-found page, and no status
  // code is set here.
  auto entry = InvRegistry().EntryByName(portType);
  if (!entry) {
    response.ContentType = "text/html";
    response.SetContent(InterfaceNotFoundPage(portType));
    return;
  }
  // The ports of the port-address file's section, else the default port; both
  // use the name as the path wrote it.
  std::vector<PortAddress> ports = ReadPortAddresses(PortAddressFilePath(ProgramPath()), portType);
  // When the file has no section for the port type, for example IFoo, the single port is IFooPort
  // at <base>/soap/IFoo.
  if (ports.empty())
    ports.push_back({portType + "Port", ServiceBaseAddress(request, PublishLocationAsSecure) + "/soap/" + portType});
  // An empty TargetNamespace setting falls back to kDefaultTargetNamespace.
  const std::string ns = TargetNamespace.empty() ? kDefaultTargetNamespace : TargetNamespace;
  response.ContentType = "text/xml";
  response.SetContent(BuildWsdlDocument(*entry, ns, ports));
}

void TWSDLHTMLPublish::ServiceInfo(TCGIRequest& request, TCGIResponse& response) {
  const std::string base = ServiceBaseAddress(request, PublishLocationAsSecure);
  // The match ignores the case of A-Z, so "/Inspection.WSIL" also gets the document.
  if (SameTextAscii(request.PathInfo(), "/inspection.wsil")) {
    response.ContentType = "text/xml";
    response.SetContent(BuildWSInspectionDocument(base));
    return;
  }
  // Only the exact value "1" turns on the types; a value such as "true" does not.
  const bool withTypes = request.QueryFieldValue("types") == "1";
  response.SetContent(InformationPage(ProgramName(), base, request.QueryFieldValue("intf"), withTypes,
                                       PublishedPortTypes()));
}

}  // namespace glossix::web
