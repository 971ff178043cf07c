// The main paths of the front end, the publisher and the SOAP endpoint
// through each real web server of the test environment on 127.0.0.1 that
// runs glossixServer: lighttpd (mod_cgi), Apache httpd (mod_cgi, configured
// by the snippet that installations enable), and FastCGI workers that keep
// their connections under lighttpd (mod_fastcgi; to the embedded database and
// to a Firebird server) and under Apache (mod_fcgid, its snippet as it stands).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/HttpClient.h"
#include "tests/support/TestEnv.h"

namespace glossix::test {
namespace {

// The service namespace used in envelopes and in the SOAPAction values of these calls.
const std::string kNamespace = "urn:GlossixServiceIntf-IGlossixService";

// One web server of the test environment. The two flags mark the ways the servers' answers may
// differ that the checks allow for.
struct WebServer {
  const char* name;
  const char* urlKey;      // the env file's key of the program's URL
  bool dropsContentLine;   // lighttpd drops the CGI program's empty "Content:" line
  bool keepsLength;        // Apache may send the body chunked instead
};

// gtest calls PrintTo to show a parameter, so failure messages name the server instead of dumping
// its bytes.
void PrintTo(const WebServer& server, std::ostream* out) { *out << server.name; }

// Each entry runs every TEST_P once. A URL key that the environment does not set gives an empty
// base URL.
const WebServer kServers[] = {
    {"lighttpd", "GLOSSIX_TEST_URL", true, true},
    {"Apache", "GLOSSIX_TEST_APACHE_URL", false, false},
    {"lighttpd_FastCGI", "GLOSSIX_TEST_FASTCGI_URL", true, true},
    {"lighttpd_FastCGI_Firebird_server", "GLOSSIX_TEST_INSTANCE_URL", true, true},
    {"Apache_mod_fcgid", "GLOSSIX_TEST_APACHE_FCGID_URL", false, false},
};

// Declares xsd and xsi, so `arguments` can carry typed elements such as <id xsi:type="xsd:int">.
std::string Envelope(const std::string& operation, const std::string& arguments = "") {
  return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<SOAP-ENV:Body><NS1:" + operation + " xmlns:NS1=\"" + kNamespace + "\">" + arguments + "</NS1:" +
         operation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

class WebServerTest : public testing::TestWithParam<WebServer> {
 protected:
  // The server's base URL, read from the test environment under the server's key, with `path`
  // appended.
  std::string Url(const std::string& path = "") const { return EnvValue(GetParam().urlKey) + path; }
  // Content-Type is always text/xml. SOAPAction is sent only when `action` is not empty, so a call
  // can be made to bind by path.
  HttpResult Post(const std::string& path, const std::string& body, const std::string& action) const {
    std::vector<std::string> headers = {"Content-Type: text/xml"};
    if (!action.empty()) headers.push_back("SOAPAction: " + action);
    return HttpRequest("POST", Url(path), body, headers);
  }
};

TEST_P(WebServerTest, SoapCallIsAnsweredWithTheEnvelope) {
  HttpResult r = Post("/soap/IGlossixService", Envelope("getGroups"), "\"" + kNamespace + "#getGroups\"");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  // Where the length is kept, or a Content-Length was sent anyway, it must equal the body's size.
  // Otherwise the answer must be chunked.
  if (GetParam().keepsLength || !r.Header("Content-Length").empty()) {
    EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
  } else {
    EXPECT_EQ(r.Header("Transfer-Encoding"), "chunked");
  }
  EXPECT_NE(r.body.find("</SOAP-ENV:Envelope>"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("getGroupsResponse"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("<group xsi:type=\"xsd:string\">"), std::string::npos) << r.body;
}

TEST_P(WebServerTest, AddedExpressionIsStoredUnderANewId) {
  // The server's name is in the text, so each server's run stores and then finds its own
  // expression.
  const std::string text = "web server " + std::string(GetParam().name);
  HttpResult r = Post("/soap/IGlossixService",
                      Envelope("addExpression", "<id xsi:type=\"xsd:int\">-1</id><lang xsi:type=\"xsd:string\">EN"
                                                "</lang><gid xsi:type=\"xsd:int\">1</gid><expression "
                                                "xsi:type=\"xsd:string\">" + text + "</expression>"),
                      "\"" + kNamespace + "#addExpression\"");
  ASSERT_EQ(r.status, 200) << r.body;
  std::smatch id;
  // Group 1 captures the digits of the id in the answer, and the read below asks for that id.
  ASSERT_TRUE(std::regex_search(r.body, id, std::regex("<id xsi:type=\"xsd:int\">([0-9]+)</id>"))) << r.body;

  HttpResult read = Post("/soap/IGlossixService",
                         Envelope("getWordById", "<id xsi:type=\"xsd:int\">" + id[1].str() +
                                                     "</id><lang xsi:type=\"xsd:string\">EN</lang>"),
                         "\"" + kNamespace + "#getWordById\"");
  EXPECT_EQ(read.status, 200);
  EXPECT_NE(read.body.find(">" + text + "</value>"), std::string::npos) << read.body;
}

TEST_P(WebServerTest, CallWithoutActionBindsByPath) {
  // A lower-case path with no SOAPAction must still reach IGlossixService.
  HttpResult r = Post("/soap/iglossixservice", Envelope("getGroups"), "");
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("getGroupsResponse"), std::string::npos) << r.body;
}

TEST_P(WebServerTest, BindingFailureIsTheDispatcherFaultWithStatus500) {
  HttpResult r = Post("/soap", Envelope("getGroups"), "");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  // The whole faultstring is matched exactly as the dispatcher writes it, spacing included.
  EXPECT_NE(r.body.find("<faultstring>No interface  registered for URL '/soap'</faultstring>"), std::string::npos)
      << r.body;
}

// Headers spelled like the web server's own variables reach the program as
// HTTP_PATH_INFO and the like and must route nothing: the program's URL
// without a path answers as it does without them (the information page).
TEST_P(WebServerTest, HeadersNamedLikeServerVariablesRouteNothing) {
  // These headers reach the program as HTTP_PATH_INFO, HTTP_QUERY_STRING and so on. Were they read
  // as the server's variables, the answer would be a SOAP response, a WSDL or a page that names
  // /elsewhere.
  std::vector<std::string> headers = {"Content-Type: text/xml",
                                      "SOAPAction: \"" + kNamespace + "#getGroups\"",
                                      "Path-Info: /soap/IGlossixService", "Query-String: wsdl",
                                      "Script-Name: /elsewhere", "Server-Port: 1"};
  HttpResult r = HttpRequest("POST", Url(), Envelope("getGroups"), headers);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.body.find("getGroupsResponse"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("<definitions"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("/elsewhere"), std::string::npos) << r.body;
}

TEST_P(WebServerTest, UnknownOperationIsAFaultWithStatus200) {
  // The action here is the bare namespace, with no "#operation", so the operation comes from the
  // body.
  HttpResult r = Post("/soap/IGlossixService", Envelope("getColours"), kNamespace);
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("No method named 'getColours' is supported by interface 'IGlossixService'"),
            std::string::npos)
      << r.body;
}

TEST_P(WebServerTest, BrowserRequestsGetTheInformationPage) {
  HttpResult root = HttpRequest("GET", Url());
  ASSERT_EQ(root.error, "");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(root.Header("Content-Type"), "text/html");
  EXPECT_NE(root.body.find("glossixServer - Service Info Page"), std::string::npos);
  // Only the lighttpd servers drop the empty "Content:" line, so only they are checked for it.
  if (GetParam().dropsContentLine) {
    EXPECT_EQ(root.headers.find("\nContent:"), std::string::npos);
  }
  // The root, the SOAP endpoint and an unknown path, all asked with GET, must give exactly the
  // root's page.
  for (const char* path : {"/", "/soap/IGlossixService", "/anything"}) {
    SCOPED_TRACE(path);
    HttpResult r = HttpRequest("GET", Url(path));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, root.body);
  }
}

TEST_P(WebServerTest, WsdlNamesTheAddressItWasAskedThrough) {
  HttpResult r = HttpRequest("GET", Url("/wsdl/IGlossixService"));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  // The address in the WSDL is the very URL the request came through, so it differs from server to
  // server.
  EXPECT_NE(r.body.find("<soap:address location=\"" + Url("/soap/IGlossixService") + "\"/>"), std::string::npos)
      << r.body;
  HttpResult admin = HttpRequest("GET", Url("/wsdl/admin"));
  EXPECT_EQ(admin.status, 403);
}

// Test names take the server's name, which holds only letters, digits and underscores, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(Servers, WebServerTest, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<WebServer>& info) { return info.param.name; });

}  // namespace
}  // namespace glossix::test
