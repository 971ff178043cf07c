// The question behind the status address: can the service reach its
// database now? The program answers it (with its settings and, in a FastCGI
// worker, the worker's connection); the web module only asks. One line, no
// operation log entry.
#pragma once

#include <functional>
#include <string>

namespace glossix::web {

// Empty when the database answered a trivial query, else the reason on one line.
using StatusCheck = std::function<std::string()>;

}  // namespace glossix::web
