#include "client/cli/GlobalOptions.h"

#include <CLI/CLI.hpp>

#include "client/proxy/HTTPRIO.h"

namespace glossix::cli {

void DeclareGlobalOptions(CLI::App& app, GlobalOptions& options) {
  app.add_option("--endpoint", options.endpoint,
                 "the service's SOAP endpoint (default: $GLOSSIX_ENDPOINT, else "
                 "http://localhost/cgi-bin/glossixServer.cgi/soap/IGlossixService)")
      ->type_name("URL");
}

ServiceFactory ConnectWith(const GlobalOptions& options) {
  return [options] { return client::GetIGlossixService(false, options.endpoint); };
}

}  // namespace glossix::cli
