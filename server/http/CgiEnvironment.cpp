/*
 * Copies NAME=value entries, from the process environment or a given array, into an ordered list
 * of pairs and looks names up in it. Get falls back to an ASCII case-insensitive match; GetExact
 * accepts the exact name only.
 */
#include "server/http/CgiEnvironment.h"

#include <cstring>

#include "contract/TextUtil.h"

extern char** environ;

namespace glossix::web {

CgiEnvironment CgiEnvironment::FromProcess() { return FromEntries(environ); }

CgiEnvironment CgiEnvironment::FromEntries(char* const* entries) {
  std::vector<std::pair<std::string, std::string>> vars;
  size_t count = 0;
  // Entries are counted first so the vector is reserved once. A null array counts zero and gives
  // an empty environment.
  for (char* const* e = entries; e != nullptr && *e != nullptr; ++e) ++count;
  vars.reserve(count);
  for (char* const* e = entries; e != nullptr && *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq == nullptr) continue;
    // Splits at the first "=", so "A=b=c" gives the name A and the value "b=c".
    vars.emplace_back(std::string(*e, static_cast<size_t>(eq - *e)), std::string(eq + 1));
  }
  return CgiEnvironment(std::move(vars));
}

CgiEnvironment::CgiEnvironment(std::vector<std::pair<std::string, std::string>> vars)
    : vars_(std::move(vars)) {}

std::optional<std::string> CgiEnvironment::Get(const std::string& name) const {
  // An exact match wins over one that differs only in case.
  for (const auto& [k, v] : vars_)
    if (k == name) return v;
  for (const auto& [k, v] : vars_)
    if (SameTextAscii(k, name)) return v;
  return std::nullopt;
}

std::optional<std::string> CgiEnvironment::GetExact(const std::string& name) const {
  for (const auto& [k, v] : vars_)
    if (k == name) return v;
  return std::nullopt;
}

}  // namespace glossix::web
