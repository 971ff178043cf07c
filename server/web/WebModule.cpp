/*
 * Routes a request through the web module in three passes: first the action items in order, then
 * the dispatch components, and last the default action item. The constructor adds one default
 * action that forwards to the publisher's information page, and it links the SOAP dispatcher to
 * its invoker. HandleRequest wraps routing, so an exception from routing becomes the application
 * error page.
 */
#include "server/web/WebModule.h"

#include "contract/Errors.h"
#include "server/pages/ErrorPages.h"

namespace glossix::web {

namespace {

bool MethodFits(TMethodType wanted, TMethodType actual) { return wanted == mtAny || wanted == actual; }

}  // namespace

bool TWebActionItem::Dispatch(TCGIRequest& request, TCGIResponse& response) {
  bool handled = true;
  // With no OnAction set, the item counts as handled, since handled starts true.
  if (OnAction) OnAction(*this, request, response, handled);
  return handled;
}

TwmDict::TwmDict() {
  TWebActionItem item;
  item.Name = "DefaultHandler";
  item.PathInfo = "/";
  item.Default = true;
  item.Enabled = true;
  item.MethodType = mtAny;
  item.OnAction = [this](TWebActionItem& sender, TCGIRequest& request, TCGIResponse& response,
                         bool& handled) { WebModule1DefaultHandlerAction(sender, request, response, handled); };
  Actions.push_back(std::move(item));
  HTTPSoapDispatcher1.SetDispatcher(&HTTPSoapInvoker1);
}

std::vector<std::pair<std::string, IWebDispatch*>> TwmDict::DispatchComponents() {
  return {{"HTTPSoapDispatcher1", &HTTPSoapDispatcher1}, {"WSDLHTMLPublish1", &WSDLHTMLPublish1}};
}

void TwmDict::WebModule1DefaultHandlerAction(TWebActionItem&, TCGIRequest& request,
                                             TCGIResponse& response, bool& handled) {
  WSDLHTMLPublish1.ServiceInfo(request, response, handled);
}

bool TwmDict::Route(TCGIRequest& request, TCGIResponse& response) {
  if (response.Sent()) return true;
  const std::string path = request.PathInfo();
  const TMethodType method = request.MethodType();

  TWebActionItem* defaultItem = nullptr;
  for (TWebActionItem& item : Actions) {
    // The last item marked Default is remembered even if it is disabled or does not fit, so it can
    // answer after every other route has declined.
    if (item.Default) defaultItem = &item;
    if (item.Enabled && MethodFits(item.MethodType, method) &&
        MatchesMask(path, MakePathMask(item.PathInfo)) && item.Dispatch(request, response))
      return true;
  }
  for (auto& [name, component] : DispatchComponents()) {
    // A component with an empty PathInfo is matched by its component name, for example
    // "HTTPSoapDispatcher1".
    const std::string pathInfo = component->PathInfo().empty() ? name : component->PathInfo();
    if (component->Enabled() && MethodFits(component->MethodType(), method) &&
        MatchesMask(path, MakePathMask(pathInfo)) && component->DispatchRequest(request, response))
      return true;
  }
  // The default item runs here whatever its Enabled flag, method or path. If it fit in the first
  // loop and declined, it runs a second time.
  if (defaultItem != nullptr) return defaultItem->Dispatch(request, response);
  return false;
}

bool TwmDict::HandleRequest(TCGIRequest& request, TCGIResponse& response) {
  try {
    return Route(request, response);
  } catch (const std::exception& e) {
    ShowApplicationError(request, response, ErrorMessage(e));
  } catch (...) {
    ShowApplicationError(request, response, "");
  }
  // After the error page, the request counts as handled.
  return true;
}

void TwmDict::ShowApplicationError(TCGIRequest& request, TCGIResponse& response,
                                   const std::string& message) {
  response.SetContent(ApplicationErrorPage(message, request.PathInfo()));
  // If the response has already gone out, the error content is set but not sent, and the status
  // stays as it was.
  if (response.Sent()) return;
  response.SetStatusCode(500);
  response.SendResponse();
}

}  // namespace glossix::web
