// Standard input and output of the CGI process as the request handler's byte
// streams.
#pragma once

#include <cstddef>

namespace glossix::web {

// Reads up to `n` bytes of standard input; 0 at its end. Retries interrupted
// calls and raises EInOutError on a failing read.
size_t ReadStandardInput(char* buffer, size_t n);
// Writes all of `data` to standard output; gives up silently on a failing write.
void WriteStandardOutput(const char* data, size_t n);

}  // namespace glossix::web
