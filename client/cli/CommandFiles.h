// Where a subcommand's file comes from or goes to: a named file, or standard
// input or output for "-" (and, for output, for no name). Failures raise
// CommandError with the one line for the user.
#pragma once

#include <cstdio>
#include <string>

namespace glossix::cli {

// The whole of `path`, or of `in` for "-". An unreadable file or input is a
// usage error (kExitUsage).
std::string ReadInput(const std::string& path, std::FILE* in);

// Writes `bytes` to `path`, or to `out` for "" and "-". A file is written
// next to `path` and renamed over it, so that a failed write leaves no half
// file (kExitUsage); a failed write to `out` is kExitFailed.
void WriteOutput(const std::string& path, const std::string& bytes, std::FILE* out);

}  // namespace glossix::cli
