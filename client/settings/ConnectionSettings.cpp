/*
 * Reads and writes the client's connection settings as a small INI file and merges them with
 * command-line options and the environment. Loading keeps only keys inside the [connection]
 * section, trims and unquotes values, and passes over what it does not know. Saving writes every
 * field, quoted when needed, to a temporary file that is then renamed into place.
 * EffectiveConnectionSettings gives the values a connection uses.
 */
#include "client/settings/ConnectionSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "client/proxy/HTTPRIO.h"
#include "contract/Errors.h"

namespace glossix::client {
namespace {

constexpr std::string_view kSection = "connection";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A value as the INI format writes it: bare, or between double quotes with
// backslash escapes.
std::string Unquote(std::string_view value) {
  // A value too short to hold two quotes, or not starting with one, is taken as it stands.
  if (value.size() < 2 || value.front() != '"') return std::string(value);
  std::string text;
  // Stops at the first unescaped quote, dropping what follows; with no closing quote the value
  // runs to its end. Example: "a\"b" gives a"b.
  for (size_t i = 1; i < value.size() && value[i] != '"'; ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

std::string Quoted(const std::string& value) {
  // Quotes a value holding a quote, backslash, ';', ',' or '#', or starting or ending with a
  // space, which Trim would drop on reading.
  const bool bare = value.empty() || (value.find_first_of("\"\\;,#") == std::string::npos &&
                                      value.front() != ' ' && value.back() != ' ');
  if (bare) return value;
  std::string text = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return text + '"';
}

// Seconds above 0, else the default stays.
void ReadSeconds(std::string_view text, int& seconds) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters as in "30s", zero, a negative number or a value beyond int leave the
  // default.
  if (error == std::errc() && end == text.data() + text.size() && value > 0) seconds = value;
}

// A line break inside a value would start another key.
std::string OneLine(std::string value) {
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  return value;
}

}  // namespace

std::string ConnectionSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config != nullptr && *config != '\0') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.config";
  }
  return folder + "/glossix/client.conf";
}

ConnectionSettings LoadConnectionSettings(const std::string& path) {
  ConnectionSettings settings;
  std::ifstream file(path);
  if (!file) {
    // Only a missing file gives the defaults; any other failure to open raises.
    if (errno == ENOENT) return settings;
    throw Exception("Cannot read '" + path + "': " + std::strerror(errno));
  }
  std::string line;
  bool inSection = false;
  while (std::getline(file, line)) {
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      // Any other section header ends the connection section until [connection] appears again.
      inSection = text == "[" + std::string(kSection) + "]";
      continue;
    }
    size_t equals = text.find('=');
    if (!inSection || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(text.substr(0, equals));
    const std::string value = Unquote(Trim(text.substr(equals + 1)));
    if (key == "endpoint")
      settings.endpoint = value;
    else if (key == "user")
      settings.userName = value;
    else if (key == "cafile")
      settings.caFile = value;
    else if (key == "connectTimeout")
      ReadSeconds(value, settings.connectTimeout);
    else if (key == "dataTimeout")
      ReadSeconds(value, settings.dataTimeout);
  }
  // bad() marks a read error; reaching the end sets only eof and fail, which the loop expects.
  if (file.bad()) throw Exception("Cannot read '" + path + "': " + std::strerror(errno));
  return settings;
}

void SaveConnectionSettings(const std::string& path, const ConnectionSettings& settings) {
  auto fail = [&path](int error) { throw Exception("Cannot write '" + path + "': " + std::strerror(error)); };
  // Makes the missing folders, from the outermost in.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail(errno);
  }
  std::ostringstream text;
  text << "[" << kSection << "]\n"
       << "endpoint=" << Quoted(OneLine(settings.endpoint)) << "\n"
       << "user=" << Quoted(OneLine(settings.userName)) << "\n"
       << "cafile=" << Quoted(OneLine(settings.caFile)) << "\n"
       << "connectTimeout=" << settings.connectTimeout << "\n"
       << "dataTimeout=" << settings.dataTimeout << "\n";
  const std::string content = text.str();
  const std::string temporary = path + ".new";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail(errno);
  const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  // errno is saved before close can change it, so a failed write reports its own reason.
  const int error = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(temporary.c_str());
    fail(written ? errno : error);
  }
  // The rename replaces the old file in one step, so a reader sees the old content or the new,
  // never a partly written file.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    fail(renameError);
  }
}

ConnectionSettings EffectiveConnectionSettings(const ConnectionOptions& options, const ConnectionSettings& file,
                                               const char* environmentEndpoint) {
  ConnectionSettings settings = file;
  if (options.endpoint && !options.endpoint->empty())
    settings.endpoint = *options.endpoint;
  else if (environmentEndpoint != nullptr && *environmentEndpoint != '\0')
    settings.endpoint = environmentEndpoint;
  if (settings.endpoint.empty()) settings.endpoint = std::string("http://localhost") + kDefaultServicePath;
  if (options.userName) settings.userName = *options.userName;
  if (options.caFile) settings.caFile = *options.caFile;
  // One timeout sets both limits; zero or a negative value is ignored.
  if (options.timeout && *options.timeout > 0) settings.connectTimeout = settings.dataTimeout = *options.timeout;
  return settings;
}

ConnectionSettings EffectiveConnectionSettings(const ConnectionOptions& options, const ConnectionSettings& file) {
  return EffectiveConnectionSettings(options, file, std::getenv("GLOSSIX_ENDPOINT"));
}

}  // namespace glossix::client
