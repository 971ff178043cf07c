// The publisher's answers by path under /wsdl*, through the real program:
// refusal of the administration paths for every method, the "not found"
// page for unknown port types (with the name escaped), and the empty answer
// for every other path.
#include <gtest/gtest.h>

#include "tests/support/CgiRun.h"

namespace glossix {
namespace {

using test::CgiEnv;
using test::CgiResult;

// CONTENT_LENGTH is 0 and no input is fed, so POST, PUT and DELETE arrive with empty bodies.
CgiResult Request(const std::string& method, const std::string& pathInfo) {
  CgiEnv env = {
      {"REQUEST_METHOD", method},          {"SERVER_PROTOCOL", "HTTP/1.1"},
      {"PATH_INFO", pathInfo},             {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"},
      {"HTTP_HOST", "127.0.0.1:8080"},     {"SERVER_PORT", "8080"},
      {"CONTENT_LENGTH", "0"},
  };
  return test::RunCgi(env);
}

// The whole body must match byte for byte, with no trailing newline.
constexpr const char* kForbidden =
    "<html><head></head><body><h1>Forbidden (403)</h1><P>Access Forbidden</P></body></html>";

TEST(WsdlPathsTest, AdministrationPathsAreForbiddenForEveryMethod) {
  for (const char* method : {"GET", "POST", "HEAD", "DELETE"}) {
    // "/wsdlx/admin" is refused too, even though "/wsdlx" alone gets the empty answer in a later
    // test.
    for (const char* path : {"/wsdl/admin", "/wsdl/admin/", "/wsdl/admin/x", "/wsdlx/admin"}) {
      SCOPED_TRACE(std::string(method) + " " + path);
      CgiResult r = Request(method, path);
      EXPECT_EQ(r.exitStatus, 0);
      EXPECT_EQ(r.Status(), "403 Forbidden");
      EXPECT_EQ(r.Header("Content-Type"), "text/html");
      EXPECT_EQ(r.Body(), kForbidden);
    }
  }
}

// A missing interface is reported in the page, not by the status, which stays 200. A quote and an
// ampersand in the name appear as HTML entities.
TEST(WsdlPathsTest, UnknownPortTypeGetsTheNotFoundPageWithStatus200) {
  struct Case {
    const char* path;
    const char* shownName;
  } cases[] = {
      {"/wsdl/IUnknown", "IUnknown"},
      {"/wsdl/IUnknown/", "IUnknown"},
      {"/wsdl/a\"b&c", "a&quot;b&amp;c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CgiResult r = Request("GET", c.path);
    EXPECT_EQ(r.Status(), "200 OK");
    EXPECT_EQ(r.Header("Content-Type"), "text/html");
    EXPECT_EQ(r.Body(), std::string("<html><head></head><body><h1>Error Encountered</h1><P>Interface ") +
                            c.shownName + " not found</P></body></html>");
  }
}

TEST(WsdlPathsTest, MarkupInTheNameIsEscaped) {
  // The angle brackets must appear escaped as &lt; and &gt;, so the name is shown as text rather
  // than as an element.
  CgiResult r = Request("GET", "/wsdl/<img src=x onerror=alert(1)>");
  EXPECT_EQ(r.Body(),
            "<html><head></head><body><h1>Error Encountered</h1><P>Interface &lt;img src=x onerror=alert(1)&gt; "
            "not found</P></body></html>");
}

TEST(WsdlPathsTest, OtherPathsGetAnEmptyAnswerWithoutContentType) {
  // An upper-case "/WSDL", an extra path segment, and text after a known port type all get the
  // empty answer.
  for (const char* path : {"/wsdlx", "/wsdl/a/b", "/WSDL", "/wsdl/IGlossixService/x"}) {
    SCOPED_TRACE(path);
    CgiResult r = Request("GET", path);
    EXPECT_EQ(r.Status(), "200 OK");
    // Header returns "" both for a missing header and for an empty one, so this cannot tell the
    // two apart.
    EXPECT_EQ(r.Header("Content-Type"), "");
    EXPECT_EQ(r.Body(), "");
  }
}

TEST(WsdlPathsTest, EveryMethodReachesThePublisher) {
  // The method does not matter: PUT and DELETE get the same document as GET.
  for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    CgiResult r = Request(method, "/wsdl/IGlossixService");
    EXPECT_EQ(r.Header("Content-Type"), "text/xml");
    EXPECT_NE(r.Body().find("IGlossixServicebinding"), std::string::npos);
  }
}

}  // namespace
}  // namespace glossix
