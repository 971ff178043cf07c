/*
 * Reads a subcommand's input whole, from a named file or from a stream for "-", and writes its
 * output either to a stream or to a file. A file is written to a temporary name beside the target
 * and renamed over it only once every byte is written and closed. Failures become CommandError:
 * reading and writing files give the usage status, and a failed write to the output stream gives
 * the failed status.
 */
#include "client/cli/CommandFiles.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "client/cli/ExitStatus.h"

namespace glossix::cli {

namespace {

// umask can only be read by setting it, so it is set to 0 and then put back at once.
mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

void WriteFileWhole(const std::string& path, const std::string& bytes) {
  // mkstemp replaces the XXXXXX; the temporary file sits beside path, so the rename replaces the
  // target in one step.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw CommandError(kExitUsage, "cannot write " + path + ": " + std::strerror(errno));
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried; a zero or an error stops the loop with written short of the
    // full size.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const int error = written == bytes.size() ? 0 : errno;
  // mkstemp makes the file 0600; give it the mode any new file would get.
  fchmod(fd, 0644 & ~CurrentUmask());
  // The rename happens only after a good close and a complete write; on any failure the temporary
  // file is unlinked, and the write's own errno is reported before the later one.
  if (close(fd) != 0 || error != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(error != 0 ? error : errno);
    unlink(temp.c_str());
    throw CommandError(kExitUsage, "cannot write " + path + ": " + reason);
  }
}

}  // namespace

std::string ReadInput(const std::string& path, std::FILE* in) {
  std::ostringstream bytes;
  // "-" is read in 64 KiB chunks until end of input or an error.
  if (path == "-") {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.write(buffer, static_cast<std::streamsize>(n));
    if (std::ferror(in)) throw CommandError(kExitUsage, "cannot read standard input");
    return bytes.str();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) throw CommandError(kExitUsage, "cannot read " + path + ": " + std::strerror(errno));
  bytes << file.rdbuf();
  if (file.bad()) throw CommandError(kExitUsage, "cannot read " + path + ": " + std::strerror(errno));
  return bytes.str();
}

void WriteOutput(const std::string& path, const std::string& bytes, std::FILE* out) {
  // An empty path and "-" both go to the stream.
  if (!path.empty() && path != "-") return WriteFileWhole(path, bytes);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fflush(out);
  if (std::ferror(out)) throw CommandError(kExitFailed, "cannot write to standard output");
}

}  // namespace glossix::cli
