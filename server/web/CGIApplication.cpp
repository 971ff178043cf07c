/*
 * Runs one CGI request from start to finish and gives the process's standard input and output as
 * plain byte streams. RunCgiRequest builds the request, response and TwmDict module, and lets the
 * module route the request. If anything raises while these are built or while routing, it writes a
 * bare 500 page straight through the output writer, without using a response object.
 */
#include "CGIApplication.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Errors.h"
#include "WebErrors.h"
#include "WebModule.h"
#include "HtmlEscape.h"

namespace glossix::web {

size_t ReadStandardInput(char* buffer, size_t n) {
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer, n);
    if (got >= 0) return static_cast<size_t>(got);
    // EINTR means a signal broke into the read, so the read is tried again; any other error
    // raises.
    if (errno != EINTR) throw EInOutError(std::string("Error reading standard input: ") + std::strerror(errno));
  }
}

void WriteStandardOutput(const char* data, size_t n) {
  while (n > 0) {
    ssize_t put = write(STDOUT_FILENO, data, n);
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes or a failure other than EINTR stops here, leaves the rest unsent and
    // reports nothing.
    if (put <= 0) return;
    data += put;
    n -= static_cast<size_t>(put);
  }
}

std::string ServerErrorOutput(const std::string& className, const std::string& message) {
  const std::string page = "<html><title>Internal Server Error 500</title>\r\n"
                           "<h1>Internal Server Error 500</h1><hr>\r\n"
                           "Exception: " + HtmlEscape(className) + "<br>\r\n"
                           "Message: " + HtmlEscape(message) + "<br></html>\r\n";
  // Content-Length counts the bytes of the escaped page, so a page of 180 bytes gives
  // "Content-Length: 180".
  return "Status: 500 " + HeaderLineText(message) + "\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(page.size()) + "\r\n\r\n" + page;
}

void RunCgiRequest(CgiEnvironment env, ByteReader input, ByteWriter output) {
  std::string errorOutput;
  try {
    TCGIRequest request(std::move(env), std::move(input));
    TCGIResponse response(request, output);
    TwmDict module;
    // If the module handled the request but has not sent anything yet, the response it filled is
    // sent here.
    if (module.HandleRequest(request, response) && !response.Sent()) response.SendResponse();
    return;
  } catch (const std::exception& e) {
    errorOutput = ServerErrorOutput(ErrorClassName(e), ErrorMessage(e));
  } catch (...) {
    errorOutput = ServerErrorOutput("Exception", "");
  }
  // The request or response may never have been built, so the error page goes through the raw
  // writer.
  try {
    output(errorOutput.data(), errorOutput.size());
  } catch (...) {
    // Nothing is left to report to.
  }
}

}  // namespace glossix::web
