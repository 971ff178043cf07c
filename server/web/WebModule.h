// TwmDict: the web module of the program. It holds the one action item
// (DefaultHandler) and the three components (SOAP dispatcher, SOAP invoker,
// WSDL publisher), routes a request to one of them, and answers an error
// raised while routing with the application error page. One per request.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/http/WebDispatch.h"
#include "server/soap/SOAPDispatcher.h"
#include "server/soap/SOAPInvoker.h"
#include "server/wsdl/WSDLHTMLPublish.h"

namespace glossix::web {

class TWebActionItem;
// An action handler; `handled` comes in true, and what it leaves is the item's answer.
using TWebActionEvent =
    std::function<void(TWebActionItem& sender, TCGIRequest& request, TCGIResponse& response, bool& handled)>;

class TWebActionItem {
 public:
  std::string Name;
  std::string PathInfo;
  bool Default = false;
  bool Enabled = true;
  TMethodType MethodType = mtAny;
  TWebActionEvent OnAction;

  // Calls OnAction with the handled flag set to true; answers the flag it leaves.
  bool Dispatch(TCGIRequest& request, TCGIResponse& response);
};

class TwmDict {
 public:
  TwmDict();
  TwmDict(const TwmDict&) = delete;
  TwmDict& operator=(const TwmDict&) = delete;

  // Routes the request; an error raised while routing is answered with the
  // application error page (status 500 when the response is not yet sent).
  // Answers whether the request was handled. Errors raised while writing the
  // error page leave this function.
  bool HandleRequest(TCGIRequest& request, TCGIResponse& response);

  std::vector<TWebActionItem> Actions;
  THTTPSoapDispatcher HTTPSoapDispatcher1;
  THTTPSoapInvoker HTTPSoapInvoker1;
  TWSDLHTMLPublish WSDLHTMLPublish1;

  // The auto-dispatching components in routing order, each with its name.
  std::vector<std::pair<std::string, IWebDispatch*>> DispatchComponents();

  void WebModule1DefaultHandlerAction(TWebActionItem& sender, TCGIRequest& request,
                                      TCGIResponse& response, bool& handled);

 private:
  // The four routing steps; raises what a handler raises.
  bool Route(TCGIRequest& request, TCGIResponse& response);
  void ShowApplicationError(TCGIRequest& request, TCGIResponse& response, const std::string& message);
};

}  // namespace glossix::web
