// Whether the service can reach its database now, for the status address:
// one trivial query over the FastCGI worker's attachment when it has one,
// else over an attachment of its own, made and released here. Writes no
// operation log entry (a monitor asks every second) and changes nothing.
#pragma once

#include <string>

#include "server/service/ServiceSettings.h"

namespace glossix::service {

class TPersistentConnection;

// The reasons answered, each one line.
inline constexpr const char* kSettingsUnusable = "settings unreadable or invalid";
inline constexpr const char* kDatabaseUnreachable = "database unreachable";

// Empty when `SELECT 1 FROM RDB$DATABASE` answered; else kSettingsUnusable
// when the settings could not be used, kDatabaseUnreachable when the attach
// or the query failed. `connection` (may be nullptr) is used while attached
// and never attached or detached here; one that turns out lost is left for
// the next call to attach anew, and a fresh attachment answers instead.
// Never raises.
std::string DatabaseProblem(const ServiceSettings& settings, TPersistentConnection* connection) noexcept;

}  // namespace glossix::service
