// Where the server program lives and how a request addresses it: the
// program's path and name (for page titles and the port-address file), and
// the service base address that documents and pages put in their links.
#pragma once

#include <string>

namespace glossix::web {

class TCGIRequest;

// Full path of the running program (symbolic links resolved); "" when the
// system does not tell it.
std::string ProgramPath();
// The program's file name without folder and extension ("glossixServer").
std::string ProgramName();
// `programPath` without the extension of its file name, followed by
// "_WSDLADMIN.INI": the optional file with the ports of each port type.
std::string PortAddressFilePath(const std::string& programPath);

// The absolute address of the server program: "https://" host script for
// port 443 or when `secure`; "http://" host ":" port script when the port is
// another one above 0 and the host names no port; "http://" host script else.
std::string ServiceBaseAddress(const std::string& host, long long port, const std::string& scriptName,
                               bool secure = false);
// The same, from the request's HTTP_HOST, SERVER_PORT and SCRIPT_NAME.
std::string ServiceBaseAddress(const TCGIRequest& request, bool secure = false);

}  // namespace glossix::web
