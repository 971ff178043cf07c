/*
 * Serves the WSDL publisher's answers. DispatchRequest takes the last two segments of the path.
 * From them it picks the port type listing, a 403 refusal for admin paths, one WSDL document, or
 * an empty answer. SendWSDL builds a document from the registry entry and the ports in the
 * port-address file. ServiceInfo answers with the WS-Inspection document or the information page.
 */
#include "WSDLHTMLPublish.h"

#include "Errors.h"
#include "HtmlEscape.h"
#include "InfoPage.h"
#include "PageHeads.h"
#include "PortAddressFile.h"
#include "PortTypeListing.h"
#include "ServiceLocation.h"
#include "TextUtil.h"
#include "WSDLDocument.h"
#include "WSInspection.h"

namespace glossix::web {

namespace {

constexpr const char* kForbiddenPage =
    "<html><head></head><body><h1>Forbidden (403)</h1><P>Access Forbidden</P></body></html>";

}  // namespace

std::string PublisherErrorPage(std::exception_ptr error) {
  std::string description;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // The message is HTML-escaped; the class name is added as it is.
    description = "Error: " + HtmlEscape(ErrorMessage(e)) + "/" + ErrorClassName(e);
  } catch (...) {
    description = "Unknown Error";
  }
  return ErrorPageHead() + description + "</h1>" + "</body></html>";
}

bool TWSDLHTMLPublish::DispatchRequest(TwmDict&, TCGIRequest& request, TCGIResponse& response) {
  // L is the last segment of the path and P the one before it, after one
  // trailing "/" is dropped; both compare exactly.
  std::string path = request.PathInfo();
  // For "/wsdl/IFoo/" the trailing slash is dropped, giving last "IFoo" and previous "wsdl", so
  // SendWSDL gets "IFoo". For "/wsdl", last is "wsdl" and previous stays empty.
  if (!path.empty() && path.back() == '/') path.pop_back();
  const size_t lastSlash = path.rfind('/');
  const std::string last = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
  std::string previous;
  // A lastSlash of 0 means the path has only one segment, so previous stays empty and the search
  // never starts at lastSlash - 1.
  if (lastSlash != std::string::npos && lastSlash > 0) {
    const size_t before = path.rfind('/', lastSlash - 1);
    const size_t begin = before == std::string::npos ? 0 : before + 1;
    previous = path.substr(begin, lastSlash - begin);
  }

  try {
    if (last == "wsdl") {
      response.SetContent(
          PortTypeListingPage(ProgramName(), ServiceBaseAddress(request, PublishLocationAsSecure), request.PathInfo()));
    } else if (last == "admin" || previous == "admin") {
      response.SetStatusCode(403);
      response.ContentType = "text/html";
      response.SetContent(kForbiddenPage);
    } else if (previous == "wsdl") {
      SendWSDL(last, request, response);
    } else {
      // Any other path gets an empty body and no content type, and still counts as handled.
      response.ContentType = "";
      response.SetContent("");
    }
  } catch (...) {
    // Status is reset to 200, so a status set before the exception does not stay on the error
    // page.
    response.SetStatusCode(200);
    response.ContentType = "text/html";
    response.SetContent(PublisherErrorPage(std::current_exception()));
  }
  return true;
}

void TWSDLHTMLPublish::SendWSDL(const std::string& portType, TCGIRequest& request, TCGIResponse& response) {
  auto entry = InvRegistry().EntryByName(portType);
  // An unknown port type still counts as handled. It gets an HTML error page with whatever status
  // the response already has.
  if (!entry) {
    response.ContentType = "text/html";
    response.SetContent("<html><head></head><body><h1>Error Encountered</h1><P>Interface " + HtmlEscape(portType) +
                        " not found</P></body></html>");
    return;
  }
  // The ports of the port-address file's section, else the default port; both
  // use the name as the path wrote it.
  std::vector<PortAddress> ports = ReadPortAddresses(PortAddressFilePath(ProgramPath()), portType);
  // An empty section gives one default port. For "IFoo" that is "IFooPort" at the base address
  // plus "/soap/IFoo".
  if (ports.empty())
    ports.push_back({portType + "Port", ServiceBaseAddress(request, PublishLocationAsSecure) + "/soap/" + portType});
  const std::string ns = TargetNamespace.empty() ? kDefaultTargetNamespace : TargetNamespace;
  response.ContentType = "text/xml";
  response.SetContent(BuildWSDLDocument(*entry, ns, ports));
}

void TWSDLHTMLPublish::ServiceInfo(TCGIRequest& request, TCGIResponse& response, bool& handled) {
  // handled is set before anything that could raise, so it stays true even when building the page
  // fails.
  handled = true;
  const std::string base = ServiceBaseAddress(request, PublishLocationAsSecure);
  if (SameTextAscii(request.PathInfo(), "/inspection.wsil")) {
    response.ContentType = "text/xml";
    response.SetContent(BuildWSInspectionDocument(base));
    return;
  }
  // Only the exact value "1" turns the types on; any other value, or none, leaves them off.
  const bool withTypes = request.QueryFieldValue("types") == "1";
  response.SetContent(InformationPage(ProgramName(), base, request.QueryFieldValue("intf"), withTypes));
}

}  // namespace glossix::web
