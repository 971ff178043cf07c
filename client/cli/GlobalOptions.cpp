/*
 * Declares the connection options on the CLI11 app and turns their parsed values into connection
 * settings and a proxy factory. SettingsFor lays the given options over the loaded settings file.
 * ConnectWith captures the result, so each call builds a fresh proxy that shares one SignIn.
 */
#include "client/cli/GlobalOptions.h"

#include <CLI/CLI.hpp>

#include "client/cli/ExitStatus.h"
#include "client/cli/SignIn.h"
#include "client/settings/ServiceConnection.h"
#include "contract/Errors.h"

namespace glossix::cli {

void DeclareGlobalOptions(CLI::App& app, GlobalOptions& options) {
  app.add_option("--endpoint", options.endpoint,
                 "the service's SOAP endpoint (default: $GLOSSIX_ENDPOINT, else the settings file's, else "
                 "http://localhost/cgi-bin/glossixServer.cgi/soap/IGlossixService)")
      ->type_name("URL");
  app.add_option("--user", options.user,
                 "the user name to sign in with when the service asks (default: the settings file's); the "
                 "password comes from $GLOSSIX_PASSWORD, ~/.netrc or a question on the terminal")
      ->type_name("NAME");
  app.add_option("--cacert", options.caFile,
                 "a PEM file of certificate authorities trusted besides the system's (default: the settings file's)")
      ->type_name("FILE");
  // Accepts 1 to 86400 seconds, which is one day. The empty validator description keeps the range
  // text out of the option's help line.
  app.add_option("--timeout", options.timeout,
                 "seconds to wait for the connection and, then, for each piece of the answer (default: 60 to "
                 "connect, 30 without data)")
      ->type_name("SECONDS")
      ->check(CLI::Range(1, 86400).description(""));
}

client::ConnectionSettings SettingsFor(const GlobalOptions& options) {
  client::ConnectionOptions given;
  // An empty endpoint is left unset so that the environment or the settings file can supply one.
  // The other fields are optional already and pass through as given.
  if (!options.endpoint.empty()) given.endpoint = options.endpoint;
  given.userName = options.user;
  given.caFile = options.caFile;
  given.timeout = options.timeout;
  try {
    // A settings file that cannot be read or used is reported as a usage fault (kExitUsage)
    // carrying the library's message.
    return client::EffectiveConnectionSettings(given, client::LoadConnectionSettings(client::ConnectionSettingsPath()));
  } catch (const Exception& e) {
    throw CommandError(kExitUsage, e.what());
  }
}

ServiceFactory ConnectWith(const client::ConnectionSettings& settings, std::shared_ptr<SignIn> signIn) {
  return [settings, signIn]() -> std::shared_ptr<client::IGlossixService> {
    auto proxy = client::ConnectService(settings, signIn);
    // The SignIn is prepared on each new proxy's HTTP node before the proxy is handed out, so it
    // is in place before the first call.
    signIn->Prepare(proxy->HTTPWebNode());
    return proxy;
  };
}

}  // namespace glossix::cli
