// TwmDict: the web module of the program. It holds the three components (SOAP
// dispatcher, SOAP invoker, WSDL publisher) and a table of routes, tried in
// order, that hands a request to one of them:
//   SOAP endpoint   POST      /soap*      the SOAP dispatcher
//   WSDL publisher  any       /wsdl*      the publisher's documents and listing
//   status          GET HEAD  /status     whether the database answers (StatusCheck)
//   pages           any       every path  the information page (or WS-Inspection)
// While the embedded engine's recovery window is open, the SOAP endpoint and
// the status answer 503 without calling the database (EngineRecovery).
// An error raised while routing is answered with the application error page.
// With page readers set, the WSDL, status and pages routes answer only to them.
// One per request.
#pragma once

#include <string>
#include <utility>

#include "server/http/CGIRequest.h"
#include "server/http/CGIResponse.h"
#include "server/soap/HTTPSoapDispatcher.h"
#include "server/soap/HTTPSoapInvoker.h"
#include "server/web/EngineRecovery.h"
#include "server/web/StatusCheck.h"
#include "server/wsdl/WSDLHTMLPublish.h"

namespace glossix::web {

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

  // Who may read the WSDL documents and pages (DecideAccess; empty: anyone),
  // and the realm of the challenge sent to a caller not signed in.
  void SetPageReaders(std::string readers, std::string realm) {
    pageReaders_ = std::move(readers);
    realm_ = std::move(realm);
  }

  // The recovery window that the SOAP endpoint and the status respect; must outlive the
  // module. nullptr: none.
  void SetEngineRecovery(const EngineRecovery* recovery) { recovery_ = recovery; }

  // True when the recovery window is open: the response is the refusal, and
  // a process that has loaded the engine is asked to end after it.
  bool RefusedWhileEngineRecovers(TCGIResponse& response) const;

  // What the status address answers; without one, /status is a page like any other path.
  void SetStatusCheck(StatusCheck check) { statusCheck_ = std::move(check); }
  const StatusCheck& GetStatusCheck() const { return statusCheck_; }

  THTTPSoapDispatcher HTTPSoapDispatcher1;
  THTTPSoapInvoker HTTPSoapInvoker1;
  TWSDLHTMLPublish WSDLHTMLPublish1;

 private:
  // The first route whose method and path mask fit and whose handler fills
  // the response answers; raises what a handler raises.
  bool Route(TCGIRequest& request, TCGIResponse& response);
  void ShowApplicationError(TCGIRequest& request, TCGIResponse& response, const std::string& message);

  std::string pageReaders_;
  std::string realm_ = "Glossix";
  StatusCheck statusCheck_;
  const EngineRecovery* recovery_ = nullptr;
};

}  // namespace glossix::web
