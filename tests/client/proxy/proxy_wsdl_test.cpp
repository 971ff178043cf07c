// Binding the proxy through a WSDL document: from a file, over HTTP from the
// canned program and from the real server, and the errors of loading and
// reading the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/proxy/HTTPRIO.h"
#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "tests/client/proxy/ProxyTestUrls.h"
#include "tests/support/TempFolder.h"

namespace glossix::client {
namespace {

using test::CannedUrl;

// GLOSSIX_SOURCE_DIR locates the template in the source tree. Its address marker is filled in at
// run time.
const std::string kTemplate = std::string(GLOSSIX_SOURCE_DIR) + "/tests/client/proxy/canned/canned.wsdl.in";

// Writes `text` to a file in the test environment's folder and returns its path.
std::string WriteTestFile(const std::string& name, const std::string& text) {
  // The folder is created if needed. Binary mode writes the text byte for byte.
  const std::string dir = test::EnvDir() + "/client-proxy";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/" + name, std::ios::binary) << text;
  return dir + "/" + name;
}

std::string CannedWsdlFile() {
  std::string text = test::ReadWholeFile(kTemplate);
  const std::string marker = "@ADDRESS@";
  // Every occurrence of the marker is replaced with the canned program's URL, not just the first.
  for (size_t at; (at = text.find(marker)) != std::string::npos;) text.replace(at, marker.size(), CannedUrl());
  return WriteTestFile("canned.wsdl", text);
}

std::shared_ptr<THTTPRIO> ProxyThroughWsdl(const std::string& location) {
  auto rio = std::make_shared<THTTPRIO>();
  // With true, the location names a WSDL document that the proxy binds through.
  GetIGlossixService(true, location, rio);
  return rio;
}

// canned.cgi echoes the SOAPAction it received in `lang`.
std::u16string EchoedAction(const std::string& action) { return Utf8ToWide("type=text/xml;action=\"" + action + "\""); }

TEST(ProxyWsdl, PortAddressAndActionsComeFromTheDocument) {
  // The same document, once as a local file and once served by the canned program.
  const std::string locations[] = {CannedWsdlFile(), CannedUrl() + "/wsdl"};
  for (const std::string& location : locations) {
    SCOPED_TRACE(location);
    auto rio = ProxyThroughWsdl(location);
    TExpressionPtr byId = rio->getWordById(1, "HU");
    // The address is checked after the first call, which is when the document has been read.
    EXPECT_EQ(rio->URL(), CannedUrl());
    EXPECT_EQ(rio->WSDLLocation(), location);  // the binding stays on the document
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->lang, EchoedAction("urn:from-the-wsdl#getWordById"));
    // An operation whose binding gives no action uses the registered one.
    TExpressionPtr added = rio->addExpression(-1, "EN", 1, u"apple");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->lang, EchoedAction("urn:GlossixServiceIntf-IGlossixService#addExpression"));
    EXPECT_EQ(added->value, u"apple");
  }
}

TEST(ProxyWsdl, BindsThroughTheServersOwnDocument) {
  auto rio = ProxyThroughWsdl(test::ServerUrl() + "/wsdl/IGlossixService");
  TArrayOfGroup groups = rio->getGroups();
  // The port address in the server's document is the same endpoint the direct proxy uses.
  EXPECT_EQ(rio->URL(), test::ServiceEndpoint());
  EXPECT_FALSE(groups.empty());
}

TEST(ProxyWsdl, LoadingAndReadingErrors) {
  const std::string missing = test::EnvDir() + "/client-proxy/no-such.wsdl";
  // A document holding only whitespace.
  const std::string empty = WriteTestFile("empty.wsdl", " \n ");
  // The service element is never closed, so the document is not well-formed XML.
  const std::string notXml = WriteTestFile("broken.wsdl", "<definitions><service></definitions>");
  const std::string canned = CannedWsdlFile();
  const std::string notFound = test::TestServerBase() + "/cgi-bin/no-such.wsdl";
  struct Case {
    const char* name;
    std::string location;
    std::string port;
    std::string message;  // the whole message, or its beginning when `prefixOnly`
    bool prefixOnly = false;
  };
  const Case cases[] = {
      {"missing file", missing, "IGlossixServicePort",
       "Unable to load WSDL File/Location: " + missing + ".  Error [No such file or directory]"},
      {"empty document", empty, "IGlossixServicePort", "Empty document"},
      {"not XML", notXml, "IGlossixServicePort",
       "Invalid WSDL document '" + notXml + "' - Please verify the location and content!\r\nError: ", true},
      {"unknown port", canned, "NoSuchPort",
       "Unable to retrieve the URL endpoint for Service/Port 'IGlossixServiceservice'/'NoSuchPort' from WSDL '" +
           canned + "'"},
      {"HTTP status", notFound, "IGlossixServicePort",
       "Unable to load WSDL File/Location: " + notFound + ".  Error [Not Found (404) - '" + notFound + "']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rio = ProxyThroughWsdl(c.location);
    // Each case names the port to look up; only "unknown port" uses one the document lacks.
    rio->SetPort(c.port);
    try {
      rio->getGroups();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      std::string message = e.what();
      if (c.prefixOnly) {
        EXPECT_TRUE(message.starts_with(c.message)) << message;
        // The parser's own reason must follow "Error: ".
        EXPECT_GT(message.size(), c.message.size()) << "the parser's reason is missing";
      } else {
        EXPECT_EQ(message, c.message);
      }
    }
    // A failed binding leaves the proxy with no address.
    EXPECT_EQ(rio->URL(), "");
  }
}

}  // namespace
}  // namespace glossix::client
