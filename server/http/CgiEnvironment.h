// The environment a request is read from: the CGI process's own, or the
// parameters of a FastCGI request, as NAME=value pairs. Names match without
// regard to case, an exact match first.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glossix::web {

class CgiEnvironment {
 public:
  // A copy of the process environment.
  static CgiEnvironment FromProcess();
  // From "NAME=value" entries up to a null pointer (an entry without "=" is skipped).
  static CgiEnvironment FromEntries(char* const* entries);
  explicit CgiEnvironment(std::vector<std::pair<std::string, std::string>> vars = {});
  // The value of the variable, or nullopt when there is none.
  std::optional<std::string> Get(const std::string& name) const;
  // The variable of exactly this name, or nullopt: for what only the web
  // server may set.
  std::optional<std::string> GetExact(const std::string& name) const;

 private:
  std::vector<std::pair<std::string, std::string>> vars_;
};

}  // namespace glossix::web
