// The options that go before or after any subcommand: how to reach the
// service. Their fields, their declarations on the command line and the
// proxies they make are all here, so that a new one is added in this unit.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/cli/ImportRunner.h"
#include "client/settings/ConnectionSettings.h"

namespace CLI {
class App;
}

namespace glossix::cli {

class SignIn;

struct GlobalOptions {
  std::string endpoint;                // empty: GLOSSIX_ENDPOINT, else the settings file, else the default
  std::optional<std::string> user;     // none: the settings file's user name
  std::optional<std::string> caFile;   // none: the settings file's CA file
  std::optional<int> timeout;          // seconds; none: the settings file's limits
};

// Declares the global options on the program's `app`, parsing into `options`.
void DeclareGlobalOptions(CLI::App& app, GlobalOptions& options);

// The connection settings in force: `options` over GLOSSIX_ENDPOINT over the
// settings file over the defaults. Raises CommandError (kExitUsage) when the
// settings file cannot be read.
client::ConnectionSettings SettingsFor(const GlobalOptions& options);

// Makes a proxy per call, reaching the service as `settings` say and signing
// in through `signIn`.
ServiceFactory ConnectWith(const client::ConnectionSettings& settings, std::shared_ptr<SignIn> signIn);

}  // namespace glossix::cli
