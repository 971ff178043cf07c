/*
 * Loads WSDL bytes either with an HTTP GET through a transport made for the call or by reading a
 * local file with POSIX calls. Any std::exception from either is wrapped in one message that names
 * the location as it was given.
 */
#include "client/proxy/WsdlLoader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "client/proxy/HTTPReqResp.h"
#include "contract/Errors.h"
#include "contract/TextUtil.h"

namespace glossix::client {

namespace {

// The one place where errno becomes a message.
std::string SystemErrorText(int err) { return std::strerror(err); }

std::string ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Exception(SystemErrorText(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; errno is saved before close so that close cannot change the
    // reported error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      throw Exception(SystemErrorText(err));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::string Fetch(const std::string& url) {
  // A transport of its own, with the default time limits and no credentials.
  THTTPReqResp transport;
  transport.SetURL(url);
  return transport.Get();
}

}  // namespace

std::string LoadWsdlDocument(const std::string& location) {
  const std::string where = Trim(location);
  std::string bytes;
  try {
    bool remote = StartsWithAsciiNoCase(where, "http://") || StartsWithAsciiNoCase(where, "https://");
    bytes = remote ? Fetch(where) : ReadFile(where);
  } catch (const std::exception& e) {
    throw Exception("Unable to load WSDL File/Location: " + location + ".  Error [" + e.what() + "]");
  }
  // The blank check is outside the try, so "Empty document" is raised unwrapped.
  if (Trim(bytes).empty()) throw Exception("Empty document");
  return bytes;
}

}  // namespace glossix::client
