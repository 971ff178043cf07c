// glossixServer: one CGI request per process. The contract is registered
// first, then the request is read, routed and answered on standard output.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "contract/GlossixServiceIntf.h"
#include "server/cgi/RequestHandler.h"
#include "server/cgi/StandardStreams.h"
#include "server/service/GlossixServiceImpl.h"
#include "server/wsdl/ServerRegistration.h"
#include "server/wsdl/WSDLPub.h"

int main() {
  using namespace glossix;
  web::RegisterInquireSoap();
  web::RegisterWSDLPublish();
  server::RegisterGlossixServiceIntf();
  service::RegisterGlossixServiceImpl();

  // A reader that went away must not end the process before it has cleaned up.
  signal(SIGPIPE, SIG_IGN);
  web::HandleWebRequest(web::CgiEnvironment::FromProcess(), web::ReadStandardInput, web::WriteStandardOutput);
  std::fflush(nullptr);
  // Leaving without the exit handlers spares the database client's pause at
  // process end; the response is already written.
  _exit(0);
}
