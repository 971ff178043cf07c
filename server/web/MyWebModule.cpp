#include "server/web/MyWebModule.h"

#include "contract/AccessRule.h"
#include "contract/Errors.h"
#include "server/http/PathMask.h"
#include "server/pages/ErrorPages.h"
#include "server/pages/StatusPage.h"

namespace glossix::web {

namespace {

struct WebRoute {
  const char* name;
  TMethodType method;  // mtAny takes every method
  const char* mask;    // matched against the whole path (MatchesMask)
  bool page;           // answers only to the page readers; the service admits its own callers
  // Fills the response; false when it could not, and the next route that fits is tried.
  bool (*handle)(TwmDict& module, TCGIRequest& request, TCGIResponse& response);
};

const WebRoute kRoutes[] = {
    {"SOAP endpoint", mtPost, "/soap*", false,
     [](TwmDict& m, TCGIRequest& rq, TCGIResponse& rs) {
       if (m.RefusedWhileEngineRecovers(rs)) return true;
       DatabaseWork work;
       return m.HTTPSoapDispatcher1.DispatchRequest(rq, rs);
     }},
    {"WSDL publisher", mtAny, "/wsdl*", true,
     [](TwmDict& m, TCGIRequest& rq, TCGIResponse& rs) { return m.WSDLHTMLPublish1.DispatchRequest(rq, rs); }},
    {"status", mtAny, "/status", true,
     [](TwmDict& m, TCGIRequest& rq, TCGIResponse& rs) {
       // Other methods go on to the pages, as on any other path.
       if ((rq.MethodType() != mtGet && rq.MethodType() != mtHead) || !m.GetStatusCheck()) return false;
       if (m.RefusedWhileEngineRecovers(rs)) return true;
       DatabaseWork work;
       rs.SetPage(StatusPage(m.GetStatusCheck()()));
       return true;
     }},
    {"pages", mtAny, "*", true,
     [](TwmDict& m, TCGIRequest& rq, TCGIResponse& rs) {
       m.WSDLHTMLPublish1.ServiceInfo(rq, rs);
       return true;
     }},
};

}  // namespace

TwmDict::TwmDict() { HTTPSoapDispatcher1.SetDispatcher(&HTTPSoapInvoker1); }

bool TwmDict::RefusedWhileEngineRecovers(TCGIResponse& response) const {
  if (!recovery_) return false;
  const long long secondsLeft = RecoverySecondsLeft(*recovery_);
  if (secondsLeft == 0) return false;
  response.SetPage(EngineRecoveringPage(secondsLeft));
  // Its mapping of the stuck shared memory must go too; a detach could
  // itself wait on the stuck lock, so the process ends without one.
  if (recovery_->engineLoaded && recovery_->engineLoaded()) AskProcessToEndForRecovery();
  return true;
}

bool TwmDict::Route(TCGIRequest& request, TCGIResponse& response) {
  if (response.Sent()) return true;
  const std::string path = request.PathInfo();
  const TMethodType method = request.MethodType();
  for (const WebRoute& route : kRoutes) {
    if ((route.method != mtAny && route.method != method) || !MatchesMask(path, route.mask)) continue;
    if (route.page && DecideAccess(pageReaders_, request.RemoteUser()) != AccessVerdict::kAllowed) {
      response.SetPage(ReaderRefusedPage(request.RemoteUser(), realm_));
      return true;
    }
    if (route.handle(*this, request, response)) return true;
  }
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
  return true;
}

void TwmDict::ShowApplicationError(TCGIRequest& request, TCGIResponse& response,
                                   const std::string& message) {
  response.SetContent(ApplicationErrorPage(message, request.PathInfo()));
  if (response.Sent()) return;
  response.SetStatusCode(500);
  response.SendResponse();
}

}  // namespace glossix::web
