// The SOAP endpoint through the real glossixServer: binding by SOAP action
// and by path, every failure with its status and fault, the request stream
// rules, MIME multipart/related requests, and requests that must neither
// crash nor hang the program.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "contract/soap/OPToSoapDomConvert.h"
#include "contract/soap/SoapFault.h"
#include "contract/xml/XmlDocument.h"
#include "tests/support/CgiRun.h"
#include "tests/support/TestEnv.h"

namespace glossix::test {
namespace {

// The action that binds IGlossixService; the cases add quotes and a "#operation" suffix to it, and
// Call uses the same text as the operation's namespace.
const std::string kAction = "urn:GlossixServiceIntf-IGlossixService";

std::string Envelope(const std::string& body) {
  // The body goes straight inside a SOAP 1.1 Body with the SOAP encoding style; the envelope
  // declares SOAP-ENV, xsi and xsd and has no Header element.
  return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
         "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
         body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string Call(const std::string& operation, const std::string& params = "") {
  // `params` is pasted in as raw XML, so callers escape it themselves; Call("getGroups") gives an
  // empty NS1:getGroups element, which the endpoint answers with getGroupsResponse.
  return Envelope("<NS1:" + operation + " xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\">" + params +
                  "</NS1:" + operation + ">");
}

// The valid request used wherever a test varies only the action, the path or the headers; its byte
// count is also the CONTENT_LENGTH of hand-built environments.
const std::string kGetGroups = Call("getGroups");

// The endpoint's own fault: status, content type, and exactly the fixed fault text.
void ExpectDispatcherFault(const CgiResult& r, const std::string& message) {
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.Status(), "500 Internal Server Error");
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  EXPECT_EQ(r.Body(), FixedFaultText(message));
  // Looked for again by search so that a failing comparison also prints the whole body.
  EXPECT_NE(r.Body().find(message), std::string::npos) << r.Body();
  // The length must count the body's bytes exactly, so a fault text that changes size still passes
  // only if the header follows it.
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.Body().size()));
}

// An answer of the invoker: status 200 and an envelope of content type text/xml.
void ExpectInvokerAnswer(const CgiResult& r) {
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.Status(), "200 OK");
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.Body().size()));
  // Only the envelope's start is looked for, so a result and a fault of the invoker both pass; the
  // whole output, head included, is printed on failure.
  EXPECT_NE(r.Body().find("<SOAP-ENV:Envelope"), std::string::npos) << r.output;
}

void ExpectInvokerFault(const CgiResult& r, const std::string& message) {
  // Unlike the dispatcher's faults, the invoker's keep status 200; the faultstring is matched
  // between its tags, so `message` must be the whole text.
  ExpectInvokerAnswer(r);
  EXPECT_NE(r.Body().find("<faultcode>SOAP-ENV:Server</faultcode>"), std::string::npos) << r.Body();
  EXPECT_NE(r.Body().find("<faultstring>" + message + "</faultstring>"), std::string::npos) << r.Body();
}

// A quoted or bare action, with or without an operation, binds by itself whatever the path; an
// empty or "" action falls back to the path, whose interface name is matched in any case.
TEST(SoapEndpoint, ActionsThatBindIGlossixService) {
  struct Case {
    std::string action;
    std::string path;
  } cases[] = {
      {"\"" + kAction + "#getGroups\"", "/soap"},
      {"\"" + kAction + "#getGroups\"", "/soap/anything"},
      {kAction + "#getGroups", "/soap/IGlossixService"},
      {kAction, "/soap"},
      {"\"" + kAction + "\"", "/soap/"},
      {kAction + "#deleteWord", "/soap"},       // the body, not the action, names the operation
      {kAction + "#getGroups", "/soap/InquireSoap"},  // the action alone binds
      {"", "/soap/IGlossixService"},
      {"", "/soap/iglossixservice"},
      {"\"\"", "/SOAP/IGLOSSIXSERVICE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action + " on " + c.path);
    // Every pair sends the same getGroups body, so a getGroupsResponse proves both the binding and
    // that the body chose the operation.
    CgiResult r = PostSoap(kGetGroups, c.action, c.path);
    ExpectInvokerAnswer(r);
    EXPECT_NE(r.Body().find("getGroupsResponse"), std::string::npos) << r.Body();
  }
}

TEST(SoapEndpoint, MissingSoapActionHeaderBindsByPath) {
  CgiResult r = PostSoap(kGetGroups, "", "/soap/IGlossixService", {});
  // Built by hand so that no HTTP_SOAPACTION variable exists at all; only the path can bind, and
  // the settings are passed on from GLOSSIX_TEST_SETTINGS.
  CgiEnv env = {{"REQUEST_METHOD", "POST"},
                {"SERVER_PROTOCOL", "HTTP/1.1"},
                {"PATH_INFO", "/soap/IGlossixService"},
                {"CONTENT_LENGTH", std::to_string(kGetGroups.size())},
                {"GLOSSIX_SETTINGS", EnvValue("GLOSSIX_TEST_SETTINGS")}};
  // The body is sent as it is, its length taken from CONTENT_LENGTH above.
  CgiResult bare = RunCgi(env, kGetGroups);
  ExpectInvokerAnswer(bare);
  // Other tests may add groups meanwhile, so the two lists need not be equal.
  EXPECT_NE(r.Body().find("getGroupsResponse"), std::string::npos) << r.Body();
  EXPECT_NE(bare.Body().find("getGroupsResponse"), std::string::npos) << bare.Body();
}

// The action is matched with its case (a lower-case "glossixserviceintf" fails) and quoted back as
// received, quotes included; an empty action on a path naming no interface reports the URL; the
// double space in each message is the endpoint's exact text.
TEST(SoapEndpoint, BindingFailuresAreTheDispatchersFaultWithStatus500) {
  struct Case {
    std::string action;
    std::string path;
    std::string message;
  } cases[] = {
      {"urn:glossixserviceintf-IGlossixService#getGroups", "/soap/IGlossixService",
       "No interface  registered for soap action 'urn:glossixserviceintf-IGlossixService#getGroups'"},
      {"\"urn:Nothing#getGroups\"", "/soap/IGlossixService",
       "No interface  registered for soap action '\"urn:Nothing#getGroups\"'"},
      {"urn:uddi-org:api", "/soap", "No interface  registered for soap action 'urn:uddi-org:api'"},
      {"", "/soap", "No interface  registered for URL '/soap'"},
      {"", "/soap/", "No interface  registered for URL '/soap/'"},
      {"\"\"", "/soap/INothing", "No interface  registered for URL '/soap/INothing'"},
      // An empty action key binds InquireSoap, which has no class.
      {"#find_business", "/soap/IGlossixService",
       "No invokable class registered that implements interface inquire_v1.InquireSoap of (soap action/path) "
       "#find_business"},
      {"\"", "/soap/IGlossixService",
       "No invokable class registered that implements interface inquire_v1.InquireSoap of (soap action/path) \""},
      {"\"#getGroups\"", "/soap",
       "No invokable class registered that implements interface inquire_v1.InquireSoap of (soap action/path) "
       "\"#getGroups\""},
      {"", "/soap/inquiresoap",
       "No invokable class registered that implements interface inquire_v1.InquireSoap of (soap action/path) "
       "/soap/inquiresoap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action + " on " + c.path);
    // Each failure must be the dispatcher's own fault: status 500 and exactly the fixed fault
    // text.
    ExpectDispatcherFault(PostSoap(kGetGroups, c.action, c.path), c.message);
  }
}

// A length above what arrives gives "Stream read error"; a length that is absent, not a number,
// out of range or negative gives "Stream write error". 2147483648 is 2^31, one over the largest
// 32-bit int, yet still only a short read.
TEST(SoapEndpoint, RequestStreamFollowsTheContentLength) {
  struct Case {
    const char* name;
    const char* contentLength;  // nullptr: absent
    std::string body;
    std::string message;
  } cases[] = {
      {"shorter body", "100", kGetGroups.substr(0, 40), "Stream read error"},
      {"2 GB announced", "2147483648", kGetGroups, "Stream read error"},
      {"absent", nullptr, kGetGroups, "Stream write error"},
      {"not a number", "12x", kGetGroups, "Stream write error"},
      {"too large for a number", "99999999999999999999999", kGetGroups, "Stream write error"},
      {"negative", "-1", kGetGroups, "Stream write error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No size limit here: the announced length reaches the endpoint.
    CgiEnv extra = {{"GLOSSIX_MAX_REQUEST_SIZE", "0"}};
    // A null length leaves CONTENT_LENGTH out of the environment altogether.
    if (c.contentLength) extra["CONTENT_LENGTH"] = c.contentLength;
    CgiEnv env = {{"REQUEST_METHOD", "POST"}, {"SERVER_PROTOCOL", "HTTP/1.1"},
                  {"PATH_INFO", "/soap/IGlossixService"}, {"HTTP_SOAPACTION", kAction}};
    // The extra variables are copied over the base ones, so a case could replace any of them.
    for (const auto& [k, v] : extra) env[k] = v;
    ExpectDispatcherFault(RunCgi(env, c.body, GLOSSIX_SERVER_BIN, 20), c.message);
  }
}

TEST(SoapEndpoint, EmptyBodyIsDecodedAndAnsweredWithAFault) {
  // An announced length of 0 is read without error; the empty text then reaches the invoker, which
  // answers with a fault in a 200 answer rather than a stream fault.
  CgiResult r = PostSoap("", kAction, "/soap/IGlossixService", {{"CONTENT_LENGTH", "0"}});
  ExpectInvokerAnswer(r);
  EXPECT_NE(r.Body().find("<SOAP-ENV:Fault>"), std::string::npos);
}

// Each request is bound and read correctly, so the invoker answers each failure as a Server fault
// with status 200 and an exact faultstring.
TEST(SoapEndpoint, CallFailuresAreFaultsWithStatus200) {
  struct Case {
    const char* name;
    std::string body;
    std::string message;
  } cases[] = {
      {"unknown operation", Call("getColours"),
       "No method named 'getColours' is supported by interface 'IGlossixService'"},
      {"body without element", Envelope(""), "No operation element found in SOAP Body"},
      {"envelope without body",
       "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Header/>"
       "</SOAP-ENV:Envelope>",
       "No operation element found in SOAP Body"},
      {"not an envelope", "<a/>", "Invalid SOAP request"},
      {"bad parameter", Call("getWordById", "<id>x</id><lang>HU</lang>"), "'x' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The action names getGroups for every case; the body alone decides which operation fails.
    ExpectInvokerFault(PostSoap(c.body, kAction + "#getGroups"), c.message);
  }
}

TEST(SoapEndpoint, OperationNameIgnoresCase) {
  // GETGROUPS finds getGroups; the answer still names the operation in its declared form,
  // getGroupsResponse.
  CgiResult r = PostSoap(Call("GETGROUPS"), kAction);
  ExpectInvokerAnswer(r);
  EXPECT_NE(r.Body().find("getGroupsResponse"), std::string::npos) << r.Body();
}

TEST(SoapEndpoint, ConnectionFailureOfTheOperationIsAFaultWithStatus200) {
  CgiResult r = PostSoap(kGetGroups, kAction, "/soap/IGlossixService",
                         {{"GLOSSIX_DATABASE", EnvDir() + "/no-such-database.fdb"}});
  ExpectInvokerAnswer(r);
  EXPECT_NE(r.Body().find("<faultcode>SOAP-ENV:Server</faultcode>"), std::string::npos) << r.Body();
  // The fault takes the place of the result: no response element at all.
  EXPECT_EQ(r.Body().find("getGroupsResponse"), std::string::npos);
}

TEST(SoapEndpoint, SuccessfulCallHasStatusContentTypeAndExactLength) {
  CgiResult r = PostSoap(kGetGroups, "\"" + kAction + "#getGroups\"");
  // The head is compared whole: these three headers in this order, each ended by CRLF, then an
  // empty "Content:" line before the body.
  EXPECT_EQ(r.Head(), "Status: 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          std::to_string(r.Body().size()) + "\r\nContent:\r\n");
  EXPECT_NE(r.Body().find("getGroupsResponse"), std::string::npos);
}

std::string Multipart(const std::string& boundary, const std::string& envelope, bool closed = true) {
  // A root part with Content-ID <root> holds the envelope and an octet-stream part holds the bytes
  // 0x01 0x02; Multipart("b", E) ends "\r\n--b--\r\n", or "\r\n--b" when `closed` is false.
  std::string m = "--" + boundary + "\r\nContent-Type: text/xml\r\nContent-ID: <root>\r\n\r\n" + envelope +
                  "\r\n--" + boundary + "\r\nContent-Type: application/octet-stream\r\nContent-ID: <att>\r\n\r\n"
                  "\x01\x02 binary \r\n--" + boundary;
  return closed ? m + "--\r\n" : m;
}

TEST(SoapEndpoint, MimeRequestCarriesTheEnvelopeInItsFirstPart) {
  const std::string type = "multipart/related; boundary=\"b0undary\"; type=\"text/xml\"; start=\"<root>\"";
  CgiResult r = PostSoap(Multipart("b0undary", kGetGroups), kAction, "/soap/IGlossixService",
                         {{"CONTENT_TYPE", type}});
  ExpectInvokerAnswer(r);  // an operation was selected: the answer is plain
  EXPECT_NE(r.Body().find("getGroupsResponse"), std::string::npos) << r.Body();

  // Only the exact, lower-case type counts as MIME; anything else is read as plain XML.
  CgiResult upper = PostSoap(Multipart("b0undary", kGetGroups), kAction, "/soap/IGlossixService",
                             {{"CONTENT_TYPE", "Multipart/Related; boundary=b0undary"}});
  ExpectInvokerAnswer(upper);
  EXPECT_NE(upper.Body().find("<SOAP-ENV:Fault>"), std::string::npos);
}

TEST(SoapEndpoint, MimeRequestThatFailsBeforeTheCallGetsAMimeAnswer) {
  // getColours fails at decoding, before any operation is called, so the fault comes back as a
  // MIME message too.
  CgiResult r = PostSoap(Multipart("xyz", Call("getColours")), kAction, "/soap/IGlossixService",
                         {{"CONTENT_TYPE", "multipart/related; boundary=xyz"}});
  EXPECT_EQ(r.Status(), "200 OK");
  EXPECT_EQ(r.Header("Content-Type").rfind("multipart/related; boundary=", 0), 0u);
  EXPECT_NE(r.Header("Content-Type").find("; start=\"<"), std::string::npos);
  // The header's value is the whole text "MIME-Version: 1.0", not just the version.
  EXPECT_EQ(r.Header("Content-Version"), "MIME-Version: 1.0");
  EXPECT_NE(r.Body().find("Content-Type: text/xml\r\n"), std::string::npos);
  EXPECT_NE(r.Body().find("No method named 'getColours'"), std::string::npos) << r.Body();
}

TEST(SoapEndpoint, CutOffMimeRequestGetsTheDispatcherFaultInMimeForm) {
  // The first 60 characters cut the message inside its root part's headers; with the empty body
  // and one holding no boundary, the dispatcher fails before any envelope is found.
  const std::string truncated = Multipart("xyz", kGetGroups).substr(0, 60);
  for (const std::string& body : {truncated, std::string("no boundary here"), std::string()}) {
    SCOPED_TRACE(body);
    CgiResult r = PostSoap(body, kAction, "/soap/IGlossixService",
                           {{"CONTENT_TYPE", "multipart/related; boundary=xyz"}});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.Status(), "500 Internal Server Error");
    // 28 is the length of "multipart/related; boundary=", so the answer's boundary is the text
    // from there to the next ';'.
    const std::string boundary = r.Header("Content-Type").substr(28, r.Header("Content-Type").find(';', 28) - 28);
    EXPECT_EQ(r.Header("Content-Version"), "MIME-Version: 1.0");
    // The fault is the first part, of type text/xml, right at the body's start.
    EXPECT_EQ(r.Body().rfind("--" + boundary + "\r\nContent-Type: text/xml\r\nContent-ID: <", 0), 0u) << r.Body();
    // The last boundary.size() + 4 bytes must be "\r\n--" and the boundary, with no closing "--"
    // after it.
    EXPECT_EQ(r.Body().substr(r.Body().size() - boundary.size() - 4), "\r\n--" + boundary);
    EXPECT_NE(r.Body().find("<faultcode>SOAP-ENV:Server</faultcode>"), std::string::npos);
  }
}

// Whatever arrives, the program answers and ends with status 0 in time.
TEST(SoapEndpoint, HostileBodiesNeitherCrashNorHang) {
  // A fixed seed gives the same six bodies every run; each is 0 to 4999 bytes of random values,
  // zero bytes among them.
  std::mt19937 random(20240611);
  std::vector<std::string> bodies;
  for (int i = 0; i < 6; ++i) {
    std::string b(static_cast<size_t>(random() % 5000), '\0');
    for (char& c : b) c = static_cast<char>(random());
    bodies.push_back(b);
  }
  std::string deep;
  // 100000 nested start tags that are never closed, inside a valid envelope.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  bodies.push_back(Envelope(deep));
  // Nested entities: a is 10 characters, b 80, c 720 and d 5760, so the seven &d; would expand to
  // 40320 characters if expanded.
  bodies.push_back(
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
      "<getWordById><id>1</id><lang>&d;&d;&d;&d;&d;&d;&d;</lang></getWordById></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  // The envelope cut off in the middle of a tag.
  bodies.push_back(kGetGroups.substr(0, kGetGroups.size() / 2));
  // Three 0xFF bytes before an otherwise valid envelope.
  bodies.push_back(std::string(3, '\xff') + kGetGroups);
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    // Every body goes to a bound action, so whatever it holds must be answered by the invoker with
    // a fault and status 200.
    CgiResult r = PostSoap(body, kAction);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.Status(), "200 OK");
    EXPECT_NE(r.Body().find("<SOAP-ENV:Fault>"), std::string::npos) << r.output.substr(0, 300);
  }
}

// Faults quote the request (its action, the offending line of its body); a
// control character there must not make the fault unreadable for the client.
TEST(SoapEndpoint, FaultsQuotingControlCharactersAreWellFormed) {
  struct Case {
    std::string action;
    std::string path;
    std::string body;
    std::string status;
  } cases[] = {
      {"\x1F", "/soap\r", "", "500 Internal Server Error"},  // found by soap_endpoint_fuzz
      {kAction, "/soap", "<a>\x01\x02</a>", "200 OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The first case's action 0x1F and path ending in CR fail at binding (status 500); the
    // second's body holds 0x01 and 0x02 and fails at decoding (status 200).
    CgiResult r = PostSoap(c.body, c.action, c.path);
    EXPECT_EQ(r.Status(), c.status);
    std::optional<xml::XmlDocument> doc;
    // ASSERT so that doc is never dereferenced after a failed parse.
    ASSERT_NO_THROW(doc.emplace(xml::XmlDocument::Parse(r.Body()))) << r.Body();
    EXPECT_EQ(doc->DocumentElement().LocalName(), "Envelope");
    EXPECT_NE(r.Body().find("<faultstring>"), std::string::npos) << r.Body();
    // The length 3 is given explicitly; none of the control characters may appear raw in the
    // answer.
    EXPECT_EQ(r.Body().find_first_of(std::string("\x01\x02\x1F", 3)), std::string::npos) << r.Body();
  }
}

}  // namespace
}  // namespace glossix::test
