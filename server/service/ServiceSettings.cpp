/*
 * Builds ServiceSettings from a file of key=value lines named by GLOSSIX_SETTINGS, then lets
 * GLOSSIX_* environment variables replace single values, and derives a few values from the result.
 * Text keys go to string fields through Slot, number keys through SetLimit, and ConnectionMode is
 * matched by name. A bad value never stops loading: the first fault is kept in settings.problem,
 * and later faults leave it as it is.
 */
#include "server/service/ServiceSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "contract/TextUtil.h"

namespace glossix::service {
namespace {

// Keys match exactly and case-sensitively; any other key gives nullptr.
std::string* Slot(ServiceSettings& settings, std::string_view key) {
  if (key == "DatabaseName") return &settings.databaseName;
  if (key == "UserName") return &settings.userName;
  if (key == "Password") return &settings.password;
  if (key == "LogFile") return &settings.logFile;
  if (key == "ClientLibrary") return &settings.clientLibrary;
  if (key == "FirebirdRoot") return &settings.firebirdRoot;
  if (key == "FirebirdLock") return &settings.firebirdLock;
  if (key == "Editors") return &settings.editors;
  if (key == "Readers") return &settings.readers;
  if (key == "Realm") return &settings.realm;
  return nullptr;
}

long long* LimitSlot(ServiceSettings& settings, std::string_view key) {
  if (key == "LogLockTimeout") return &settings.logLockTimeout;
  if (key == "RequestTimeout") return &settings.requestTimeout;
  if (key == "MaxRequestSize") return &settings.maxRequestSize;
  if (key == "MaxAttributesPerElement") return &settings.maxAttributesPerElement;
  if (key == "MaxElementsPerMessage") return &settings.maxElementsPerMessage;
  if (key == "EngineRecoveryWindow") return &settings.engineRecoveryWindow;
  return nullptr;
}

// A whole number of at least 0, blanks around it allowed.
void SetLimit(ServiceSettings& settings, std::string_view key, std::string_view text) {
  long long* slot = LimitSlot(settings, key);
  if (!slot) return;
  const std::string digits = Trim(text);
  long long value = 0;
  // Twelve digits keep the value below 10^12, well inside long long, so the loop cannot overflow;
  // "-1", "1e3" and a blank value are all invalid.
  bool valid = !digits.empty() && digits.size() <= 12;
  for (char c : digits) {
    if (c < '0' || c > '9') valid = false;
    else value = value * 10 + (c - '0');
  }
  // An invalid value leaves the field as it was and is reported only when no earlier problem was
  // recorded.
  if (valid) {
    *slot = value;
  } else if (settings.problem.empty()) {
    settings.problem = "Invalid value \"" + std::string(text) + "\" for " + std::string(key);
  }
}

bool Override(std::string& value, const char* variable) {
  const char* text = std::getenv(variable);
  // An unset or empty variable keeps the value from the file; the result tells the caller whether
  // the environment set it.
  if (!text || !*text) return false;
  value = text;
  return true;
}

// The whole file at `path`; false with errno set when it cannot be read
// (a folder reads as EISDIR rather than as an empty file).
bool ReadWholeFile(const char* path, std::string& text) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  if (ok && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    ok = false;
  }
  char buffer[4096];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ok = false;
    }
  }
  // close may change errno, so the read's errno is saved across it for the caller's message.
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

void OverrideLimit(ServiceSettings& settings, std::string_view key, const char* variable) {
  const char* text = std::getenv(variable);
  if (text && *text) SetLimit(settings, key, text);
}

void ApplyConnectionMode(std::string_view value, ServiceSettings& settings) {
  if (value == "PerCallConnection") {
    settings.connectionMode = ConnectionMode::PerCallConnection;
  } else if (value == "PersistentConnection") {
    settings.connectionMode = ConnectionMode::PersistentConnection;
  } else if (settings.problem.empty()) {
    settings.problem = "Unknown ConnectionMode \"" + std::string(value) +
                       "\": use PerCallConnection or PersistentConnection";
  }
}

}  // namespace

void ApplySettingsText(std::string_view text, ServiceSettings& settings) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Lines may end in LF or CR LF, and a last line with no line end is read too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The key is trimmed, but a text value is stored exactly as it stands after '=', blanks
    // included; only numbers are trimmed, in SetLimit, so "LogLockTimeout = 5 " sets 5.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = Trim(line.substr(0, equals));
    if (key == "ConnectionMode") {
      ApplyConnectionMode(line.substr(equals + 1), settings);
    } else if (std::string* slot = Slot(settings, key)) {
      *slot = std::string(line.substr(equals + 1));
    } else {
      SetLimit(settings, key, line.substr(equals + 1));
    }
  }
}

ServiceSettings LoadServiceSettings() {
  ServiceSettings settings;
  const char* file = std::getenv("GLOSSIX_SETTINGS");
  if (file && *file) {
    std::string text;
    if (ReadWholeFile(file, text)) {
      ApplySettingsText(text, settings);
    } else {
      // The environment still applies below; with problem set, every call fails with this message.
      settings.problem = std::string("Cannot read settings file \"") + file + "\". " + std::strerror(errno);
    }
  }
  Override(settings.databaseName, "GLOSSIX_DATABASE");
  Override(settings.userName, "GLOSSIX_USER");
  Override(settings.password, "GLOSSIX_PASSWORD");
  // TServiceCall::Open writes the settings problem to the log only when the log path did not come
  // from the environment.
  settings.logFileFromEnvironment = Override(settings.logFile, "GLOSSIX_LOG");
  Override(settings.clientLibrary, "GLOSSIX_CLIENT_LIBRARY");
  Override(settings.editors, "GLOSSIX_EDITORS");
  Override(settings.readers, "GLOSSIX_READERS");
  Override(settings.realm, "GLOSSIX_REALM");
  OverrideLimit(settings, "LogLockTimeout", "GLOSSIX_LOG_LOCK_TIMEOUT");
  OverrideLimit(settings, "RequestTimeout", "GLOSSIX_REQUEST_TIMEOUT");
  OverrideLimit(settings, "MaxRequestSize", "GLOSSIX_MAX_REQUEST_SIZE");
  OverrideLimit(settings, "MaxAttributesPerElement", "GLOSSIX_MAX_ATTRIBUTES");
  OverrideLimit(settings, "MaxElementsPerMessage", "GLOSSIX_MAX_ELEMENTS");
  OverrideLimit(settings, "EngineRecoveryWindow", "GLOSSIX_ENGINE_RECOVERY_WINDOW");
  // Read last, so this variable replaces the file's ConnectionMode.
  const char* mode = std::getenv("GLOSSIX_CONNECTION_MODE");
  if (mode && *mode) ApplyConnectionMode(mode, settings);
  return settings;
}

std::string EmbeddedLockFolder(const ServiceSettings& settings) {
  const std::string& name = settings.databaseName;
  // A path of this machine starts with "/" or holds no colon.
  const size_t colon = name.find(':');
  // "dbhost:/data/dict.fdb" has a colon after its first character and no leading "/", so it names
  // another machine and gets no lock folder; "/data/dict.fdb" gets one.
  if (colon != std::string::npos && colon > 0 && name[0] != '/') return "";
  const char* variable = std::getenv("FIREBIRD_LOCK");
  // FIREBIRD_LOCK in the environment takes precedence over the FirebirdLock setting.
  return variable && *variable ? variable : settings.firebirdLock;
}

long long EngineRecoveryWindowSeconds(const ServiceSettings& settings) {
  // A request timeout of 0 gives a window of 0, whatever EngineRecoveryWindow says; a negative
  // window takes the timeout plus 5, so 30 gives 35.
  if (settings.requestTimeout == 0) return 0;
  return settings.engineRecoveryWindow >= 0 ? settings.engineRecoveryWindow : settings.requestTimeout + 5;
}

void ExportFirebirdEnvironment(const ServiceSettings& settings) {
  // With overwrite 0, a FIREBIRD or FIREBIRD_LOCK that the process already has is kept over the
  // settings.
  if (!settings.firebirdRoot.empty()) setenv("FIREBIRD", settings.firebirdRoot.c_str(), 0);
  if (!settings.firebirdLock.empty()) setenv("FIREBIRD_LOCK", settings.firebirdLock.c_str(), 0);
}

}  // namespace glossix::service
