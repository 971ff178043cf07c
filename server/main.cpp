// glossixServer: one CGI request per process. The contract is registered
// first, then the request is read, routed and answered on standard output.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "contract/GlossixServiceIntf.h"
#include "server/cgi/RequestDeadline.h"
#include "server/cgi/RequestHandler.h"
#include "server/cgi/StandardStreams.h"
#include "server/service/FbClient.h"
#include "server/service/GlossixServiceImpl.h"
#include "server/service/ServiceSettings.h"
#include "server/wsdl/ServerRegistration.h"
#include "server/wsdl/WSDLPub.h"

int main() {
  using namespace glossix;
  web::RegisterInquireSoap();
  web::RegisterWSDLPublish();
  server::RegisterGlossixServiceIntf();
  service::RegisterGlossixServiceImpl();

  const service::ServiceSettings settings = service::LoadServiceSettings();
  const web::RequestLimits limits{settings.requestTimeout, settings.maxRequestSize};

  // A reader that went away must not end the process before it has cleaned up.
  signal(SIGPIPE, SIG_IGN);
  web::HandleWebRequest(web::CgiEnvironment::FromProcess(), web::ReadStandardInput, web::WriteStandardOutput,
                        limits);
  std::fflush(nullptr);
  // The answer is complete: the web server sees its end now, not after the clean-up.
  close(STDOUT_FILENO);
  {
    // The embedded engine's clean-up (its trace file in the lock folder among
    // it) would wait for ever on a lock that a killed process left held.
    web::RequestDeadline cleanup(limits.timeoutSeconds);
    service::ShutdownFbClient();
  }
  // Leaving without the exit handlers spares the database client's pause at
  // process end.
  _exit(0);
}
