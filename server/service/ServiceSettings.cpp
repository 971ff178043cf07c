#include "server/service/ServiceSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "contract/TextUtil.h"

namespace glossix::service {
namespace {

std::string* Slot(ServiceSettings& settings, std::string_view key) {
  if (key == "DatabaseName") return &settings.databaseName;
  if (key == "UserName") return &settings.userName;
  if (key == "Password") return &settings.password;
  if (key == "LogFile") return &settings.logFile;
  if (key == "ClientLibrary") return &settings.clientLibrary;
  if (key == "FirebirdRoot") return &settings.firebirdRoot;
  if (key == "FirebirdLock") return &settings.firebirdLock;
  return nullptr;
}

void Override(std::string& value, const char* variable) {
  const char* text = std::getenv(variable);
  if (text && *text) value = text;
}

void ApplyConnectionMode(std::string_view value, ServiceSettings& settings) {
  if (value == "PerCallConnection") {
    settings.connectionMode = ConnectionMode::PerCallConnection;
  } else if (value == "PersistentConnection") {
    settings.connectionMode = ConnectionMode::PersistentConnection;
  } else {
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
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = Trim(line.substr(0, equals));
    if (key == "ConnectionMode") {
      ApplyConnectionMode(line.substr(equals + 1), settings);
    } else if (std::string* slot = Slot(settings, key)) {
      *slot = std::string(line.substr(equals + 1));
    }
  }
}

ServiceSettings LoadServiceSettings() {
  ServiceSettings settings;
  const char* file = std::getenv("GLOSSIX_SETTINGS");
  if (file && *file) {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      ApplySettingsText(text.str(), settings);
    } else {
      settings.problem = std::string("Cannot read settings file \"") + file + "\". " + std::strerror(errno);
    }
  }
  Override(settings.databaseName, "GLOSSIX_DATABASE");
  Override(settings.userName, "GLOSSIX_USER");
  Override(settings.password, "GLOSSIX_PASSWORD");
  Override(settings.logFile, "GLOSSIX_LOG");
  Override(settings.clientLibrary, "GLOSSIX_CLIENT_LIBRARY");
  const char* mode = std::getenv("GLOSSIX_CONNECTION_MODE");
  if (mode && *mode) ApplyConnectionMode(mode, settings);
  return settings;
}

void ExportFirebirdEnvironment(const ServiceSettings& settings) {
  if (!settings.firebirdRoot.empty()) setenv("FIREBIRD", settings.firebirdRoot.c_str(), 0);
  if (!settings.firebirdLock.empty()) setenv("FIREBIRD_LOCK", settings.firebirdLock.c_str(), 0);
}

}  // namespace glossix::service
