/*
 * Reads standard input and writes standard output with plain system calls, and repeats any call
 * that a signal interrupts.
 */
#include "server/cgi/StandardStreams.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "server/http/WebErrors.h"

namespace glossix::web {

size_t ReadStandardInput(char* buffer, size_t n) {
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw EInOutError(std::string("Error reading standard input: ") + std::strerror(errno));
  }
}

void WriteStandardOutput(const char* data, size_t n) {
  while (n > 0) {
    ssize_t put = write(STDOUT_FILENO, data, n);
    if (put < 0 && errno == EINTR) continue;
    // A failing write, or one that wrote nothing, drops the remaining bytes without a report, so
    // the loop cannot spin on a zero return.
    if (put <= 0) return;
    data += put;
    n -= static_cast<size_t>(put);
  }
}

}  // namespace glossix::web
