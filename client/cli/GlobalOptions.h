// The options that go before or after any subcommand: how to reach the
// service. Their fields, their declarations on the command line and the
// proxies they make are all here, so that a new one is added in this unit.
#pragma once

#include <string>

#include "client/cli/ImportRunner.h"

namespace CLI {
class App;
}

namespace glossix::cli {

struct GlobalOptions {
  std::string endpoint;  // empty: GLOSSIX_ENDPOINT, else the client's default
};

// Declares the global options on the program's `app`, parsing into `options`.
void DeclareGlobalOptions(CLI::App& app, GlobalOptions& options);

// Makes a proxy per call, reaching the service as `options` say.
ServiceFactory ConnectWith(const GlobalOptions& options);

}  // namespace glossix::cli
