// The real glossixServer as a web server starts it: where each request is
// routed, the CGI output with and without SERVER_PROTOCOL, how the content
// length bounds the body, both error pages, and exit status 0 throughout.
#include <gtest/gtest.h>

#include <string>

#include "server/http/CGIResponse.h"
#include "server/pages/ErrorPages.h"
#include "tests/support/CgiRun.h"

namespace glossix::test {
namespace {

// Sets up the environment a web server passes to the program. SERVER_PROTOCOL is present, so the
// output starts with a header block.
CgiEnv BaseEnv(const std::string& method, const std::string& path, const std::string& query = "") {
  return {{"REQUEST_METHOD", method},         {"SERVER_PROTOCOL", "HTTP/1.1"},
          {"PATH_INFO", path},                {"QUERY_STRING", query},
          {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"}, {"HTTP_HOST", "127.0.0.1:8080"},
          {"SERVER_PORT", "8080"}};
}

// Runs the program once for a request and requires exit status 0, whatever the answer.
CgiResult Request(const std::string& method, const std::string& path, const std::string& query = "") {
  CgiResult r = RunCgi(BaseEnv(method, path, query));
  EXPECT_EQ(r.exitStatus, 0);
  return r;
}

enum class Target { InfoPage, SoapEndpoint, Publisher };

// Comparing names rather than enum values makes a routing failure print readable text.
const char* Name(Target t) {
  switch (t) {
    case Target::InfoPage: return "information page";
    case Target::SoapEndpoint: return "SOAP endpoint";
    case Target::Publisher: return "WSDL publisher";
  }
  return "?";
}

// Tells the handler by its answer: the endpoint answers an envelope, the
// default action the information page that GET / gets, the publisher anything else.
Target TargetOf(const CgiResult& r, const std::string& infoPage) {
  if (r.Header("Content-Type").rfind("text/xml", 0) == 0 &&
      r.Body().find("<SOAP-ENV:Envelope") != std::string::npos)
    return Target::SoapEndpoint;
  if (r.Body() == infoPage) return Target::InfoPage;
  return Target::Publisher;
}

// As the cases show, a POST in any letter case whose path starts with "/soap", ignoring case,
// reaches the endpoint. A path starting with "/wsdl" reaches the publisher with any method.
// Everything else, including GET on the SOAP path and "soap" without the slash, gets the
// information page.
TEST(CgiProgram, RoutesEveryRequestToOneHandler) {
  // The body of GET / is the reference page that TargetOf compares against.
  const std::string infoPage = Request("GET", "/").Body();
  ASSERT_NE(infoPage.find("glossixServer"), std::string::npos);
  struct Case {
    const char* method;
    const char* path;
    Target target;
  } cases[] = {
      {"GET", "/", Target::InfoPage},
      {"POST", "/", Target::InfoPage},
      {"GET", "", Target::InfoPage},
      {"POST", "", Target::InfoPage},
      {"GET", "/anything", Target::InfoPage},
      {"POST", "/soap", Target::SoapEndpoint},
      {"POST", "/soap/IGlossixService", Target::SoapEndpoint},
      {"POST", "/SOAP/IGlossixService", Target::SoapEndpoint},
      {"post", "/soapx", Target::SoapEndpoint},
      {"GET", "/soap/IGlossixService", Target::InfoPage},
      {"HEAD", "/soap/IGlossixService", Target::InfoPage},
      {"PUT", "/soap/IGlossixService", Target::InfoPage},
      {"DELETE", "/soap/IGlossixService", Target::InfoPage},
      {"", "/soap/IGlossixService", Target::InfoPage},
      {"POST", "/xsoap", Target::InfoPage},
      {"POST", "soap", Target::InfoPage},
      {"GET", "/wsdl", Target::Publisher},
      {"POST", "/wsdl", Target::Publisher},
      {"GET", "/WSDL/IGlossixService", Target::Publisher},
      {"DELETE", "/wsdl/IGlossixService", Target::Publisher},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " '" + c.path + "'");
    CgiResult r = Request(c.method, c.path);
    EXPECT_EQ(Name(TargetOf(r, infoPage)), std::string(Name(c.target)));
    if (c.target == Target::InfoPage) {
      EXPECT_EQ(r.Status(), "200 OK");
      EXPECT_EQ(r.Header("Content-Type"), "text/html");
    }
  }
}

// The header block ends with an empty "Content:" line before the blank line, and Content-Length
// equals the body's size.
TEST(CgiProgram, HeaderBlockEndsWithTheContentLine) {
  CgiResult r = Request("GET", "/");
  const std::string head = "Status: 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                           std::to_string(r.Body().size()) + "\r\nContent:\r\n\r\n";
  EXPECT_EQ(r.output.substr(0, head.size()), head);

  CgiResult soap = Request("POST", "/soap");
  EXPECT_NE(soap.Head().find("\r\nContent:\r\n"), std::string::npos);
  // Head() ends with the 10-character "Content:" line including its CR LF, and the blank line
  // follows it directly.
  EXPECT_EQ(soap.output.substr(soap.Head().size() - 10, 12), "Content:\r\n\r\n");
}

TEST(CgiProgram, WithoutServerProtocolTheOutputIsTheBodyAlone) {
  for (const char* path : {"/", "/soap", "/wsdl/IGlossixService"}) {
    SCOPED_TRACE(path);
    CgiEnv env = BaseEnv("POST", path);
    CgiResult withHead = RunCgi(env);
    env.erase("SERVER_PROTOCOL");
    CgiResult bare = RunCgi(env);
    EXPECT_EQ(bare.exitStatus, 0);
    EXPECT_FALSE(bare.output.empty());
    // Without SERVER_PROTOCOL the output is byte for byte the body of the same request made with
    // headers.
    EXPECT_EQ(bare.output, withHead.Body());
    EXPECT_EQ(bare.output.find("Status:"), std::string::npos);
  }
}

// The body is what the content length allows: the endpoint sees exactly
// those bytes, so bytes beyond it never reach the envelope.
TEST(CgiProgram, ContentLengthBoundsTheBody) {
  // getColours is not an operation of the interface, so a correctly read envelope gets the
  // method-not-found fault.
  const std::string envelope =
      "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
      "<SOAP-ENV:Body><NS1:getColours xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\"/>"
      "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  // The content length covers only the envelope. If the trailing bytes were read, the answer would
  // be a parse error instead of the method-not-found fault.
  CgiResult extra = PostSoap(envelope + "<<<not xml>>>", "",
                             "/soap/IGlossixService", {{"CONTENT_LENGTH", std::to_string(envelope.size())}});
  EXPECT_EQ(extra.exitStatus, 0);
  // The fault answer is served with status 200 OK.
  EXPECT_EQ(extra.Status(), "200 OK");
  EXPECT_NE(extra.Body().find("No method named 'getColours' is supported by interface 'IGlossixService'"),
            std::string::npos)
      << extra.output;
}

TEST(CgiProgram, ApplicationErrorPageAnswersAHandlerError) {
  // The information page reads the query fields; a bad escape in them fails the handler.
  CgiResult r = Request("GET", "/a<b>&\"", "types=%zz");
  EXPECT_EQ(r.Status(), "500 Internal Server Error");
  EXPECT_EQ(r.Header("Content-Type"), "text/html");
  EXPECT_EQ(r.Body(),
            "<html><body><h1>Internal Application Error</h1>\r\n"
            "<p>Invalid URL encoded character (%zz) at position 7\r\n"
            "<p><hr width=\"100%\"><i>/a&lt;b&gt;&amp;&quot;</i></body></html>");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.Body().size()));
  EXPECT_NE(r.Head().find("\r\nContent:\r\n"), std::string::npos);

  // The escape is cut short after one hex digit, so a different message is given. The '%' is the
  // 9th character.
  CgiResult short1 = Request("GET", "/", "intf=abc%4");
  EXPECT_EQ(short1.Status(), "500 Internal Server Error");
  EXPECT_NE(short1.Body().find("<p>Error decoding URL style (%XX) encoded string at position 9\r\n"),
            std::string::npos)
      << short1.Body();
}

TEST(CgiProgram, ServerErrorPageAnswersAFailingStandardInput) {
  // A standard input that cannot be read fails while the request is built.
  CgiEnv env = BaseEnv("POST", "/soap/IGlossixService");
  env["CONTENT_LENGTH"] = "10";
  // Standard input is opened on a directory, so reading the ten bytes fails with "Is a directory".
  CgiResult r = RunCgiWithStdinFile(env, "/");
  EXPECT_EQ(r.exitStatus, 0);
  const std::string page =
      "<html><title>Internal Server Error 500</title>\r\n"
      "<h1>Internal Server Error 500</h1><hr>\r\n"
      "Exception: EInOutError<br>\r\n"
      "Message: Error reading standard input: Is a directory<br></html>\r\n";
  // The server error page puts the message into the status line and has no Content line, unlike
  // the application error page.
  EXPECT_EQ(r.output, "Status: 500 Error reading standard input: Is a directory\r\n"
                      "Content-Type: text/html\r\n"
                      "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page);
}

TEST(CgiProgram, ServerErrorStatusLineStaysOneLineAndThePageIsEscaped) {
  std::string out;
  // The response writes through the callback, so its exact bytes can be inspected.
  web::TCGIResponse response([&out](const char* data, size_t n) { out.append(data, n); }, web::HeadForm::kPlain);
  response.SetPage(web::ServerErrorPage("EInOutError", "bad\r\nSet-Cookie: x=<1>"));
  response.SendResponse();
  // The CR and LF in the message each become a space, giving "bad" followed by two spaces, so the
  // status stays a single header line.
  EXPECT_EQ(out.substr(0, out.find("\r\n")), "Status: 500 bad  Set-Cookie: x=<1>");
  // In the page, the message keeps its CR LF, but < and > are escaped.
  EXPECT_NE(out.find("\r\nMessage: bad\r\nSet-Cookie: x=&lt;1&gt;<br></html>\r\n"), std::string::npos);
}

TEST(CgiProgram, EmptyEnvironmentStillGetsTheInformationPage) {
  // With an empty environment there is no SERVER_PROTOCOL, so the information page is written with
  // no header block.
  CgiResult r = RunCgi({});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.output.find("glossixServer - Service Info Page"), std::string::npos);
  EXPECT_EQ(r.output.find("Status:"), std::string::npos);
}

}  // namespace
}  // namespace glossix::test
