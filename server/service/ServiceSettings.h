// The dictionary service's settings: where the database is, who connects,
// where the operation log goes, which client library to load and who may
// call what. Read from the file named by GLOSSIX_SETTINGS, with environment
// variables overriding the file. There are no built-in credentials. Besides
// the service's own settings it carries the limits of the request path.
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
  // Who may call the operations that change the dictionary (Editors /
  // GLOSSIX_EDITORS) and those that read it (Readers / GLOSSIX_READERS):
  // empty for anyone, "*" for any user the web server signed in, or user
  // names separated by commas (DecideAccess). With Readers set, the WSDL and
  // information pages need a reader too. Realm / GLOSSIX_REALM names the
  // realm of the sign-in challenge.
  std::string editors;
  std::string readers;
  std::string realm = "Glossix";
  // Set when GLOSSIX_SETTINGS names a file that cannot be read ("Cannot read
  // settings file "<path>". <reason>"), a limit that is no number or a
  // ConnectionMode that is neither of the two. Every call fails with it
  // before the connection is made, also when the log cannot be written; the
  // log gets it too unless GLOSSIX_LOG named the log.
  std::string problem;
  // Seconds an entry of the operation log waits for another process to
  // release the log (LogLockTimeout / GLOSSIX_LOG_LOCK_TIMEOUT).
  long long logLockTimeout = 10;
  // Seconds a request may run before its process stops answering and exits;
  // 0 for no limit (RequestTimeout / GLOSSIX_REQUEST_TIMEOUT).
  long long requestTimeout = 30;
  // The largest request body in bytes; a longer one is refused unread; 0 for
  // no limit (MaxRequestSize / GLOSSIX_MAX_REQUEST_SIZE).
  long long maxRequestSize = 1048576;
  // The most attributes (namespace declarations among them) on one element
  // and the most elements in one SOAP request; a request over either is
  // answered as a malformed one; 0 for no limit (MaxAttributesPerElement /
  // GLOSSIX_MAX_ATTRIBUTES, MaxElementsPerMessage / GLOSSIX_MAX_ELEMENTS).
  long long maxAttributesPerElement = 64;
  long long maxElementsPerMessage = 10000;
  // Seconds that calls are refused after a request deadline has ended a
  // process of the embedded engine, so that the engine can recover
  // (EngineRecoveryWindow / GLOSSIX_ENGINE_RECOVERY_WINDOW); 0 for never;
  // -1, the default, for RequestTimeout + 5 (EngineRecoveryWindowSeconds).
  long long engineRecoveryWindow = -1;
  bool logFileFromEnvironment = false;  // GLOSSIX_LOG named the log
  // ConnectionMode / GLOSSIX_CONNECTION_MODE; read by FastCGI workers only.
  ConnectionMode connectionMode = ConnectionMode::PerCallConnection;
};

// Applies KEY=VALUE lines to `settings`. Blank lines and lines starting with
// "#" are skipped; blanks around the key are ignored, the value is taken as
// written (a trailing CR dropped). Unknown keys are ignored. A limit that is
// not a whole number of at least 0 keeps its value and sets `problem`.
void ApplySettingsText(std::string_view text, ServiceSettings& settings);

// The settings of this process: defaults, then the GLOSSIX_SETTINGS file when
// the variable is set, then the GLOSSIX_* overrides that are set and not empty.
// A settings file that cannot be read (missing, not readable by this
// process's user, a folder) leaves its reason in `problem`.
ServiceSettings LoadServiceSettings();

// The embedded engine's lock folder for these settings: FIREBIRD_LOCK when
// it is set, else FirebirdLock; empty for a database on a server
// ("host:/path", "host/port:/path": a colon after something that is not "/")
// and when neither names a folder.
std::string EmbeddedLockFolder(const ServiceSettings& settings);

// The seconds of the engine's recovery window: EngineRecoveryWindow, or
// RequestTimeout + 5 when it is not set; 0 without a request deadline.
long long EngineRecoveryWindowSeconds(const ServiceSettings& settings);

// Puts FirebirdRoot and FirebirdLock into the environment as FIREBIRD and
// FIREBIRD_LOCK, where those are not set already, so that the embedded engine
// of the client library finds its configuration and lock folder.
void ExportFirebirdEnvironment(const ServiceSettings& settings);

}  // namespace glossix::service
