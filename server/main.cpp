// glossixServer: one CGI request per process, or a FastCGI worker that
// answers request after request when the web server hands it a listening
// socket as standard input. The contract is registered first, then requests
// are read, routed and answered.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "contract/GlossixServiceIntf.h"
#include "server/cgi/FastCgiTransport.h"
#include "server/web/EngineRecovery.h"
#include "server/web/RequestDeadline.h"
#include "server/web/RequestHandler.h"
#include "server/cgi/StandardStreams.h"
#include "server/service/DatabaseStatus.h"
#include "server/service/FbClient.h"
#include "server/service/GlossixServiceImpl.h"
#include "server/service/PersistentConnection.h"
#include "server/service/ServiceContext.h"
#include "server/service/ServiceSettings.h"
#include "server/wsdl/ServerRegistration.h"
#include "server/wsdl/WSDLPub.h"

namespace {

// A FastCGI worker: its settings decide whether calls share one connection,
// which the worker owns and hands to the service's calls through `context`;
// at the end it detaches and stops the database client before it leaves.
int RunFastCgiWorker(glossix::service::ServiceContext& context, glossix::web::RequestLimits limits) {
  using namespace glossix;
  std::optional<service::TPersistentConnection> connection;
  if (context.settings.connectionMode == service::ConnectionMode::PersistentConnection) {
    context.connection = &connection.emplace(context.settings);
  }
  int status = web::ServeFastCgi(limits);
  // Ended for the engine's recovery window: a detach or the client's clean-up
  // could wait on the stuck lock, and the process's end releases both.
  if (web::ProcessEndsForRecovery()) _exit(status);
  // A detach stuck on a lock that a killed process left held must not keep
  // the worker for ever.
  web::RequestDeadline cleanup(limits.timeoutSeconds, &limits.recovery);
  web::DatabaseWork work;
  if (connection) service::EndPersistentConnection(*connection);
  service::ShutdownFbClient();
  return status;
}

}  // namespace

int main() {
  using namespace glossix;
  web::RegisterInquireSoap();
  web::RegisterWSDLPublish();
  server::RegisterGlossixServiceIntf();
  // The settings are read once; every call of the service is made from them.
  service::ServiceContext context{service::LoadServiceSettings()};
  service::RegisterGlossixServiceImpl(context);

  const service::ServiceSettings& settings = context.settings;
  const std::string lockFolder = service::EmbeddedLockFolder(settings);
  // The status address asks at request time, so a worker's connection made
  // below is the one it uses.
  const web::RequestLimits limits{
      settings.requestTimeout,
      settings.maxRequestSize,
      settings.maxAttributesPerElement,
      settings.maxElementsPerMessage,
      settings.readers,
      settings.realm,
      [&context] { return service::DatabaseProblem(context.settings, context.connection); },
      {lockFolder.empty() ? "" : web::RecoveryMarkerIn(lockFolder), service::EngineRecoveryWindowSeconds(settings),
       service::FbClientLoaded}};

  // A reader that went away must not end the process before it has cleaned up.
  signal(SIGPIPE, SIG_IGN);
  if (web::StandardInputIsFastCgiListener()) _exit(RunFastCgiWorker(context, limits));
  web::HandleWebRequest(web::CgiEnvironment::FromProcess(), web::ReadStandardInput, web::WriteStandardOutput,
                        limits);
  std::fflush(nullptr);
  // The answer is complete: the web server sees its end now, not after the clean-up.
  close(STDOUT_FILENO);
  {
    // The embedded engine's clean-up (its trace file in the lock folder among
    // it) would wait for ever on a lock that a killed process left held.
    web::RequestDeadline cleanup(limits.timeoutSeconds, &limits.recovery);
    service::ShutdownFbClient();
  }
  // Leaving without the exit handlers spares the database client's pause at
  // process end.
  _exit(0);
}
