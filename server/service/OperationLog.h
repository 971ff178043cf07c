// The operation log: a text file that every server process appends to, one
// entry at a time; an entry is either whole in the file or not there at all.
// A process keeps the file open between entries and opens it again as soon
// as the path names another file or none (a log rotated by renaming, or
// removed), so rotation needs no signal and no entry goes to a renamed file.
#pragma once

#include <chrono>
#include <string>

#include "server/service/LogFileSystem.h"

namespace glossix::service {

// How long an entry waits for another process to release the log by default.
constexpr std::chrono::milliseconds kDefaultLogLockTimeout{10000};

// Appends `message` followed by CR LF to the file at `path`, creating the file
// (mode 0640) when it is missing; the folder is not created, a symbolic link
// is not followed, and opening never waits. Waits up to `lockTimeout` while
// another process holds the file's lock. Fails with "Cannot create file
// "<full path>". <reason>" when the file cannot be opened, is not a regular
// file ("Not a regular file") or stays locked ("Resource temporarily
// unavailable"), and with "Cannot write file "<full path>". <reason>" when
// the write fails or stops short; the file is then cut back to its length
// before the entry.
void AppendLogEntry(const std::string& path, const std::string& message,
                    std::chrono::milliseconds lockTimeout = kDefaultLogLockTimeout,
                    LogFileSystem& files = LogFileSystem::Default());

}  // namespace glossix::service
