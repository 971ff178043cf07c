// The main paths of the front end and the SOAP endpoint through a real
// lighttpd on 127.0.0.1 that runs glossixServer as a CGI program.
#include <gtest/gtest.h>

#include <string>

#include "support/HttpClient.h"
#include "support/TestEnv.h"

namespace glossix::test {
namespace {

// Both the namespace of the operation element and the SOAPAction that binds IGlossixService.
const std::string kNamespace = "urn:GlossixServiceIntf-IGlossixService";

std::string GetGroupsEnvelope(const std::string& operation = "getGroups") {
  // The operation element is empty and self-closing; naming another operation gives a body the
  // endpoint decodes but cannot call.
  return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<SOAP-ENV:Body><NS1:" + operation + " xmlns:NS1=\"" + kNamespace + "\"/></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

HttpResult Post(const std::string& path, const std::string& body, const std::string& action) {
  std::vector<std::string> headers = {"Content-Type: text/xml"};
  // An empty action sends no SOAPAction header at all, so the path alone must bind.
  if (!action.empty()) headers.push_back("SOAPAction: " + action);
  return HttpRequest("POST", ServerUrl() + path, body, headers);
}

TEST(Lighttpd, SoapCallIsAnsweredWithTheEnvelope) {
  // Through lighttpd the CGI head must keep its status, type and exact Content-Length.
  HttpResult r = Post("/soap/IGlossixService", GetGroupsEnvelope(), "\"" + kNamespace + "#getGroups\"");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
  EXPECT_NE(r.body.find("getGroupsResponse"), std::string::npos) << r.body;
}

TEST(Lighttpd, CallWithoutActionBindsByPath) {
  // The lower-case interface name in the path still binds IGlossixService.
  HttpResult r = Post("/soap/iglossixservice", GetGroupsEnvelope(), "");
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("getGroupsResponse"), std::string::npos) << r.body;
}

TEST(Lighttpd, BindingFailureIsTheDispatcherFaultWithStatus500) {
  // Neither a header nor an interface in the path: the dispatcher's 500 fault.
  HttpResult r = Post("/soap", GetGroupsEnvelope(), "");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  EXPECT_NE(r.body.find("<faultstring>No interface  registered for URL '/soap'</faultstring>"), std::string::npos)
      << r.body;
}

TEST(Lighttpd, UnknownOperationIsAFaultWithStatus200) {
  // The bare action binds; the body's unknown operation gives the invoker's fault with status 200.
  HttpResult r = Post("/soap/IGlossixService", GetGroupsEnvelope("getColours"), kNamespace);
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("No method named 'getColours' is supported by interface 'IGlossixService'"),
            std::string::npos)
      << r.body;
}

TEST(Lighttpd, BrowserRequestsGetTheInformationPage) {
  HttpResult root = HttpRequest("GET", ServerUrl());
  ASSERT_EQ(root.error, "");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(root.Header("Content-Type"), "text/html");
  EXPECT_NE(root.body.find("glossixServer - Service Info Page"), std::string::npos);
  // lighttpd drops the CGI program's "Content:" line.
  EXPECT_EQ(root.Header("Content"), "");
  // Every GET, whatever its path, SOAP paths included, gets the same page as the root.
  for (const char* path : {"/", "/soap/IGlossixService", "/anything"}) {
    SCOPED_TRACE(path);
    HttpResult r = HttpRequest("GET", ServerUrl() + path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, root.body);
  }
}

}  // namespace
}  // namespace glossix::test
