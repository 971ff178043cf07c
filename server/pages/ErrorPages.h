// Every HTML error page of the server, in one place. Request-derived texts
// (messages, paths, names) are HTML-escaped here; callers pass them as they are.
//   ServerErrorPage       an error that left the request handler (whole answer)
//   RequestTooLargePage   a request body beyond the size limit (whole answer)
//   ApplicationErrorPage  an error that left routing in the web module
//   PublisherErrorPage    an error while the WSDL publisher built an answer
//   ForbiddenPage         the publisher's administration paths
//   InterfaceNotFoundPage a WSDL document asked for an unknown port type
//   ReaderRefusedPage     a page or document asked for by someone not among the readers
//   EngineRecoveringPage  a call refused while the database engine recovers (plain text)
#pragma once

#include <exception>
#include <string>

#include "server/http/WebPage.h"

namespace glossix::web {

// The server error page for an error of class `className`: status 500 with
// the message as its reason phrase (the response makes line breaks blanks).
WebPage ServerErrorPage(const std::string& className, const std::string& message);

// The refusal of a request whose body is longer than `limit` bytes (status 413).
WebPage RequestTooLargePage(long long limit);

// The application error page for an error message and the routing path.
std::string ApplicationErrorPage(const std::string& message, const std::string& path);

// The publisher's error page for an error raised while an answer was built:
// the error head, "Error: ", the message, "/", the error's class name,
// "</h1></body></html>"; "Unknown Error" for an error that is no std::exception.
std::string PublisherErrorPage(std::exception_ptr error);

// The page of a refused administration path (status 403).
std::string ForbiddenPage();

// The page of "Interface <portType> not found".
std::string InterfaceNotFoundPage(const std::string& portType);

// The refusal of a page to a caller who is not among the readers: status 401
// with a Basic challenge for `realm` when nobody is signed in (`user` empty),
// else 403 naming the user (whole answer).
WebPage ReaderRefusedPage(const std::string& user, const std::string& realm);

// The refusal of a call while the database engine recovers: status 503, one
// line of plain text, and Retry-After with the seconds left (whole answer).
WebPage EngineRecoveringPage(long long secondsLeft);

}  // namespace glossix::web
