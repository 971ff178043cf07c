// The dictionary service's settings: where the database is, who connects,
// where the operation log goes and which client library to load. Read from
// the file named by GLOSSIX_SETTINGS, with environment variables overriding
// the file. There are no built-in credentials.
#pragma once

#include <string>
#include <string_view>

namespace glossix::service {

// How calls reach the database: each call attaches and detaches
// (PerCallConnection, the only way of the CGI program), or a FastCGI worker
// keeps one attachment for all of its calls (PersistentConnection).
enum class ConnectionMode { PerCallConnection, PersistentConnection };

struct ServiceSettings {
  std::string databaseName;                      // DatabaseName / GLOSSIX_DATABASE
  std::string userName;                          // UserName / GLOSSIX_USER
  std::string password;                          // Password / GLOSSIX_PASSWORD
  std::string logFile = "/tmp/cgi.log";          // LogFile / GLOSSIX_LOG
  std::string clientLibrary = "libfbclient.so.2";  // ClientLibrary / GLOSSIX_CLIENT_LIBRARY
  std::string firebirdRoot;                      // FirebirdRoot, exported as FIREBIRD
  std::string firebirdLock;                      // FirebirdLock, exported as FIREBIRD_LOCK
  // Set when GLOSSIX_SETTINGS names a file that cannot be read or a
  // ConnectionMode that is neither of the two; the service reports it when it
  // opens its connection.
  std::string problem;
  // ConnectionMode / GLOSSIX_CONNECTION_MODE; read by FastCGI workers only.
  ConnectionMode connectionMode = ConnectionMode::PerCallConnection;
};

// Applies KEY=VALUE lines to `settings`. Blank lines and lines starting with
// "#" are skipped; blanks around the key are ignored, the value is taken as
// written (a trailing CR dropped). Unknown keys are ignored.
void ApplySettingsText(std::string_view text, ServiceSettings& settings);

// The settings of this process: defaults, then the GLOSSIX_SETTINGS file when
// the variable is set, then the GLOSSIX_* overrides that are set and not empty.
ServiceSettings LoadServiceSettings();

// Puts FirebirdRoot and FirebirdLock into the environment as FIREBIRD and
// FIREBIRD_LOCK, where those are not set already, so that the embedded engine
// of the client library finds its configuration and lock folder.
void ExportFirebirdEnvironment(const ServiceSettings& settings);

}  // namespace glossix::service
