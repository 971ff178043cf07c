// Placeholder until the publisher lands: answers every request with a short page.
#include "WSDLHTMLPublish.h"

namespace glossix::web {

bool TWSDLHTMLPublish::DispatchRequest(TwmDict&, TCGIRequest&, TCGIResponse& response) {
  response.SetContent("<html><body>WSDL publisher</body></html>");
  return true;
}

void TWSDLHTMLPublish::ServiceInfo(TCGIRequest&, TCGIResponse& response, bool& handled) {
  response.SetContent("<html><body>Glossix</body></html>");
  handled = true;
}

void RegisterWSDLPublish() {}

}  // namespace glossix::web
