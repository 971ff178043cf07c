// Where the clients find their service: the endpoint, the user name, an extra
// CA file and the time limits, read from and written to
// $XDG_CONFIG_HOME/glossix/client.conf (INI, like the window's window.conf)
// and combined with the command line and the environment. Never a password.
#pragma once

#include <optional>
#include <string>

namespace glossix::client {

struct ConnectionSettings {
  static constexpr int kDefaultConnectTimeout = 60;  // seconds
  static constexpr int kDefaultDataTimeout = 30;     // seconds without data

  std::string endpoint;  // empty: the built-in default
  std::string userName;
  std::string caFile;    // trusted besides the system's store; empty: none
  int connectTimeout = kDefaultConnectTimeout;
  int dataTimeout = kDefaultDataTimeout;

  bool operator==(const ConnectionSettings&) const = default;
};

// What the command line sets; an absent value leaves the rest in force.
struct ConnectionOptions {
  std::optional<std::string> endpoint;
  std::optional<std::string> userName;
  std::optional<std::string> caFile;
  std::optional<int> timeout;  // seconds, both limits
};

// $XDG_CONFIG_HOME/glossix/client.conf, with ~/.config when XDG_CONFIG_HOME
// is unset or empty.
std::string ConnectionSettingsPath();

// The settings in `path`; a missing file gives the defaults. Unknown keys and
// values that are no positive number of seconds are passed over. Raises
// glossix::Exception "Cannot read '<path>': <reason>" when the file exists
// but cannot be read.
ConnectionSettings LoadConnectionSettings(const std::string& path);

// Writes `settings` to `path` (mode 0600, the folder made when missing),
// through a temporary file renamed over the old one. Raises
// glossix::Exception "Cannot write '<path>': <reason>".
void SaveConnectionSettings(const std::string& path, const ConnectionSettings& settings);

// The settings in force: each value from `options` when given, the endpoint
// else from `environmentEndpoint` (GLOSSIX_ENDPOINT) when not empty, else
// from `file`; an endpoint still empty becomes the built-in default.
ConnectionSettings EffectiveConnectionSettings(const ConnectionOptions& options, const ConnectionSettings& file,
                                               const char* environmentEndpoint);
// The same with GLOSSIX_ENDPOINT read from the environment.
ConnectionSettings EffectiveConnectionSettings(const ConnectionOptions& options, const ConnectionSettings& file);

}  // namespace glossix::client
