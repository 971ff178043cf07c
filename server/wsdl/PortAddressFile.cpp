/*
 * Reads one section of an INI-style file line by line into name and address pairs, stopping at the
 * first header after the wanted section; a file that cannot be opened yields an empty list.
 */
#include "server/wsdl/PortAddressFile.h"

#include <fstream>

#include "contract/TextUtil.h"

namespace glossix::web {

std::vector<PortAddress> ReadPortAddresses(const std::string& path, const std::string& section) {
  std::vector<PortAddress> ports;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ports;
  bool inSection = false;
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A later header ends the scan once the wanted section has been entered, so entries under a
      // repeated section name are never read.
      if (inSection) break;  // the first matching section alone counts
      // The brackets are stripped and the inner name trimmed before comparing, so the header "[
      // IFoo ]" matches section "ifoo".
      inSection = SameTextAscii(Trim(std::string_view(line).substr(1, line.size() - 2)), section);
      continue;
    }
    if (!inSection) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    ports.push_back({Trim(std::string_view(line).substr(0, eq)), Trim(std::string_view(line).substr(eq + 1))});
  }
  return ports;
}

}  // namespace glossix::web
