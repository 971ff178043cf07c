#include "server/wsdl/ServiceLocation.h"

#include <unistd.h>

#include <climits>

#include "server/http/CGIRequest.h"

namespace glossix::web {

namespace {
// The extension starts at the last "." of the file name, never in a folder name.
size_t ExtensionStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path.size();
  return dot;
}
}  // namespace

std::string ProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "";
  return std::string(buffer, static_cast<size_t>(n));
}

std::string ProgramName() {
  const std::string path = ProgramPath();
  const size_t slash = path.rfind('/');
  const size_t begin = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(begin, ExtensionStart(path) - begin);
}

std::string PortAddressFilePath(const std::string& programPath) {
  return programPath.substr(0, ExtensionStart(programPath)) + "_WSDLADMIN.INI";
}

std::string ServiceBaseAddress(const std::string& host, long long port, const std::string& scriptName,
                               bool secure) {
  if (port == 443 || secure) return "https://" + host + scriptName;
  // A request without a usable port (-1 when SERVER_PORT is missing) gets no
  // port in its address rather than a meaningless ":-1".
  if (port > 0 && port != 80 && host.find(':') == std::string::npos)
    return "http://" + host + ":" + std::to_string(port) + scriptName;
  return "http://" + host + scriptName;
}

std::string ServiceBaseAddress(const TCGIRequest& request, bool secure) {
  return ServiceBaseAddress(request.Host(), request.ServerPort(), request.ScriptName(), secure);
}

}  // namespace glossix::web
