#include "server/web/RequestHandler.h"

#include "contract/Errors.h"
#include "server/web/RequestDeadline.h"
#include "server/http/WebErrors.h"
#include "server/web/MyWebModule.h"
#include "server/pages/ErrorPages.h"

namespace glossix::web {

void HandleWebRequest(CgiEnvironment env, ByteReader input, ByteWriter output, RequestLimits limits) {
  RequestDeadline deadline(limits.timeoutSeconds, &limits.recovery);
  WebPage errorPage;
  try {
    TCGIRequest request(std::move(env), std::move(input), limits.maxRequestSize > 0 ? limits.maxRequestSize : -1);
    TCGIResponse response(request, output);
    TwmDict module;
    module.HTTPSoapInvoker1.SetParseLimits({static_cast<size_t>(limits.maxAttributesPerElement),
                                            static_cast<size_t>(limits.maxElementsPerMessage)});
    module.SetPageReaders(limits.pageReaders, limits.realm);
    module.SetStatusCheck(limits.statusCheck);
    module.SetEngineRecovery(&limits.recovery);
    if (module.HandleRequest(request, response) && !response.Sent()) response.SendResponse();
    return;
  } catch (const ERequestTooLarge& e) {
    errorPage = RequestTooLargePage(e.Limit());
  } catch (const std::exception& e) {
    errorPage = ServerErrorPage(ErrorClassName(e), ErrorMessage(e));
  } catch (...) {
    errorPage = ServerErrorPage("Exception", "");
  }
  // The request may not exist (it failed while being read), so the page
  // always goes out with its header block, in the plain form.
  try {
    TCGIResponse response(std::move(output), HeadForm::kPlain);
    response.SetPage(std::move(errorPage));
    response.SendResponse();
  } catch (...) {
    // Nothing is left to report to.
  }
}

}  // namespace glossix::web
