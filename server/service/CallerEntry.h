// The operation log's entries about who calls: the line that opens every
// entry of a call made by a signed-in user, and the entry of a refused call.
// Both give the time in UTC (ISO 8601) and the client's address.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "contract/AccessRule.h"

namespace glossix::service {

// "2024-05-01T12:00:00Z user alice from 127.0.0.1".
std::string CallerLine(const CallerIdentity& caller, std::chrono::system_clock::time_point when);

// "2024-05-01T12:00:00Z refused addGroup to alice from 127.0.0.1"; a caller
// without a user is "anonymous".
std::string RefusalLine(std::string_view operation, const CallerIdentity& caller,
                        std::chrono::system_clock::time_point when);

}  // namespace glossix::service
