// glossixServer: one CGI request per process, or a FastCGI worker that
// answers request after request when the web server hands it a listening
// socket as standard input. The contract is registered first, then requests
// are read, routed and answered.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "contract/GlossixServiceIntf.h"
#include "server/cgi/FastCgiTransport.h"
#include "server/cgi/RequestHandler.h"
#include "server/cgi/StandardStreams.h"
#include "server/service/FbClient.h"
#include "server/service/GlossixServiceImpl.h"
#include "server/service/PersistentConnection.h"
#include "server/service/ServiceSettings.h"
#include "server/wsdl/ServerRegistration.h"
#include "server/wsdl/WSDLPub.h"

namespace {

// A FastCGI worker: its settings decide whether calls share one connection;
// at the end it detaches and stops the database client before it leaves.
int RunFastCgiWorker() {
  using namespace glossix;
  service::ServiceSettings settings = service::LoadServiceSettings();
  if (settings.connectionMode == service::ConnectionMode::PersistentConnection) {
    service::StartPersistentConnection(settings);
  }
  int status = web::ServeFastCgi();
  service::EndPersistentConnection();
  service::ShutdownFbClient();
  return status;
}

}  // namespace

int main() {
  using namespace glossix;
  web::RegisterInquireSoap();
  web::RegisterWSDLPublish();
  server::RegisterGlossixServiceIntf();
  service::RegisterGlossixServiceImpl();

  // A reader that went away must not end the process before it has cleaned up.
  signal(SIGPIPE, SIG_IGN);
  if (web::StandardInputIsFastCgiListener()) _exit(RunFastCgiWorker());
  web::HandleWebRequest(web::CgiEnvironment::FromProcess(), web::ReadStandardInput, web::WriteStandardOutput);
  std::fflush(nullptr);
  // Leaving without the exit handlers spares the database client's pause at
  // process end; the response is already written.
  _exit(0);
}
