// The operation log: a text file that every server process appends to, one
// entry at a time. The file is opened for each entry and closed after it.
#pragma once

#include <string>

namespace glossix::service {

// Appends `message` followed by CR LF to the file at `path` in one write,
// creating the file (mode 0640) when it is missing; the folder is not
// created and a symbolic link is not followed. Waits while another process
// holds the file's lock. Fails with "Cannot create file "<full path>".
// <system reason>" when the file cannot be opened, and with "Cannot write
// file ..." when the write fails.
void AppendLogEntry(const std::string& path, const std::string& message);

}  // namespace glossix::service
