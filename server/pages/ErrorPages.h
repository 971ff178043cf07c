// Every HTML error page of the server, in one place. Request-derived texts
// (messages, paths, names) are HTML-escaped here; callers pass them as they are.
//   ServerErrorOutput     an error that left the request handler (whole CGI output)
//   RequestTooLargeOutput a request body beyond the size limit (whole CGI output)
//   ApplicationErrorPage  an error that left routing in the web module
//   PublisherErrorPage    an error while the WSDL publisher built an answer
//   ForbiddenPage         the publisher's administration paths
//   InterfaceNotFoundPage a WSDL document asked for an unknown port type
#pragma once

#include <exception>
#include <string>

namespace glossix::web {

// Head and page of the server error page (status 500 with the message as its
// reason phrase, line breaks made blanks) for an error of class `className`.
std::string ServerErrorOutput(const std::string& className, const std::string& message);

// Head and page of the refusal of a request whose body is longer than
// `limit` bytes (status 413).
std::string RequestTooLargeOutput(long long limit);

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

}  // namespace glossix::web
