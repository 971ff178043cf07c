// Reading the optional port-address file: an INI file whose sections are
// named after port types and whose entries are "port name=address". The
// publisher only ever reads it.
#pragma once

#include <string>
#include <vector>

namespace glossix::web {

struct PortAddress {
  std::string name;
  std::string address;
};

// The entries of the first section named `section` (compared without regard
// to the case of A-Z, as INI files are) in the file at `path`, in file order.
// Empty when the file cannot be read or has no such section; never raises.
// Blank lines, lines starting with ";" or "#" and lines without "=" are skipped;
// names and addresses are trimmed.
std::vector<PortAddress> ReadPortAddresses(const std::string& path, const std::string& section);

}  // namespace glossix::web
