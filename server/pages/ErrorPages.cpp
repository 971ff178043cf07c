/*
 * Builds the server's error answers, either as a whole WebPage (status, reason phrase, content
 * type, body, extra headers) or as a bare HTML string for the web module and the publisher to
 * send. Every outside text goes through HtmlEscape before it enters markup; numbers go in as they
 * are. The publisher's page borrows its head and style sheet from PageHeads and closes the heading
 * that head opens.
 */
#include "server/pages/ErrorPages.h"

#include "contract/Errors.h"
#include "server/http/CGIResponse.h"
#include "server/pages/HtmlEscape.h"
#include "server/pages/PageHeads.h"

namespace glossix::web {

WebPage ServerErrorPage(const std::string& className, const std::string& message) {
  std::string page = "<html><title>Internal Server Error 500</title>\r\n"
                     "<h1>Internal Server Error 500</h1><hr>\r\n"
                     "Exception: " + HtmlEscape(className) + "<br>\r\n"
                     "Message: " + HtmlEscape(message) + "<br></html>\r\n";
  // The reason phrase takes the message unescaped because it is not HTML; only the copy in the
  // body is escaped.
  return {500, message, "text/html", std::move(page), {}};
}

WebPage RequestTooLargePage(long long limit) {
  std::string page = "<html><title>Request Entity Too Large 413</title>\r\n"
                     "<h1>Request Entity Too Large 413</h1><hr>\r\n"
                     "The request body is longer than " + std::to_string(limit) + " bytes.<br></html>\r\n";
  return {413, "Request Entity Too Large", "text/html", std::move(page), {}};
}

WebPage ReaderRefusedPage(const std::string& user, const std::string& realm) {
  if (user.empty()) {
    std::string page = "<html><title>Unauthorized 401</title>\r\n<h1>Unauthorized 401</h1><hr>\r\n"
                       "Sign in to read this service's pages.<br></html>\r\n";
    // The Basic challenge lets a browser ask for a user name and password and send the request
    // again.
    return {401, "Unauthorized", "text/html", std::move(page), {{"WWW-Authenticate", BasicChallenge(realm)}}};
  }
  std::string page = "<html><title>Forbidden 403</title>\r\n<h1>Forbidden 403</h1><hr>\r\n"
                     "User \"" + HtmlEscape(user) + "\" may not read this service's pages.<br></html>\r\n";
  return {403, "Forbidden", "text/html", std::move(page), {}};
}

WebPage EngineRecoveringPage(long long secondsLeft) {
  const std::string seconds = std::to_string(secondsLeft);
  // The body and Retry-After carry the same number: 30 gives "try again in 30 s." and
  // "Retry-After: 30". no-store keeps a cache from replaying the refusal once the engine has
  // recovered.
  return {503,
          "Service Unavailable",
          "text/plain",
          "The dictionary database is recovering; try again in " + seconds + " s.\n",
          {{"Retry-After", seconds}, {"Cache-Control", "no-store"}}};
}

std::string ApplicationErrorPage(const std::string& message, const std::string& path) {
  return "<html><body><h1>Internal Application Error</h1>\r\n<p>" + HtmlEscape(message) +
         "\r\n<p><hr width=\"100%\"><i>" + HtmlEscape(path) + "</i></body></html>";
}

std::string PublisherErrorPage(std::exception_ptr error) {
  std::string description;
  try {
    // Rethrowing recovers the stored error's type so that it can be caught by kind.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    description = "Error: " + HtmlEscape(ErrorMessage(e)) + "/" + ErrorClassName(e);
  } catch (...) {
    description = "Unknown Error";
  }
  // ErrorPageHead ends in an open h1, which the description fills and this line closes.
  return ErrorPageHead() + description + "</h1>" + "</body></html>";
}

std::string ForbiddenPage() {
  return "<html><head></head><body><h1>Forbidden (403)</h1><P>Access Forbidden</P></body></html>";
}

std::string InterfaceNotFoundPage(const std::string& portType) {
  return "<html><head></head><body><h1>Error Encountered</h1><P>Interface " + HtmlEscape(portType) +
         " not found</P></body></html>";
}

}  // namespace glossix::web
