// Binding the proxy: default addresses with and without GLOSSIX_ENDPOINT,
// given addresses, URL validation, and a proxy bound to nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/proxy/HTTPRIO.h"
#include "contract/Errors.h"

namespace glossix::client {
namespace {

// Sets or clears GLOSSIX_ENDPOINT for one scope.
class EndpointVariable {
 public:
  // The current value is saved before it is changed, so the destructor can restore it. A null
  // value unsets the variable, while "" sets it to empty, and the "empty variable keeps the
  // default" case depends on that difference.
  explicit EndpointVariable(const char* value) {
    if (const char* old = std::getenv("GLOSSIX_ENDPOINT")) saved_ = old;
    if (value) ::setenv("GLOSSIX_ENDPOINT", value, 1);
    else ::unsetenv("GLOSSIX_ENDPOINT");
  }
  ~EndpointVariable() {
    if (saved_) ::setenv("GLOSSIX_ENDPOINT", saved_->c_str(), 1);
    else ::unsetenv("GLOSSIX_ENDPOINT");
  }

 private:
  // nullopt means the variable was unset on entry, so the destructor unsets it again instead of
  // setting it to an empty value.
  std::optional<std::string> saved_;
};

TEST(ProxyBinding, GetIGlossixServiceChoosesTheAddress) {
  struct Case {
    const char* name;
    const char* endpointVariable;  // null: unset
    bool useWsdl;
    const char* address;
    const char* expected;  // URL (direct) or WSDLLocation (WSDL)
  };
  // The WSDL default is taken from the variable's base: the part from /soap onward is replaced by
  // /wsdl/IGlossixService, even when the variable ends in /soap. A non-empty address wins over the
  // variable, and "" means the default is used.
  const Case cases[] = {
      {"direct default", nullptr, false, "", "http://localhost/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
      {"WSDL default", nullptr, true, "", "http://localhost/cgi-bin/glossixServer.cgi/wsdl/IGlossixService"},
      {"empty variable keeps the default", "", false, "",
       "http://localhost/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
      {"variable replaces the direct default", "http://127.0.0.1:8123/cgi-bin/glossixServer.cgi/soap/IGlossixService",
       false, "", "http://127.0.0.1:8123/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
      {"WSDL default from the variable's base",
       "http://127.0.0.1:8123/cgi-bin/glossixServer.cgi/soap/IGlossixService", true, "",
       "http://127.0.0.1:8123/cgi-bin/glossixServer.cgi/wsdl/IGlossixService"},
      {"WSDL default from a variable ending in /soap", "http://h:81/x.cgi/soap", true, "",
       "http://h:81/x.cgi/wsdl/IGlossixService"},
      {"given address beats the variable", "http://127.0.0.1:8123/x.cgi/soap/IGlossixService", false,
       "http://example.test/y.cgi/soap", "http://example.test/y.cgi/soap"},
      {"given WSDL address", nullptr, true, "/tmp/service.wsdl", "/tmp/service.wsdl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The variable is made inside the loop, so each case's value lasts for one iteration only and
    // is restored before the next case.
    EndpointVariable variable(c.endpointVariable);
    auto rio = std::make_shared<THTTPRIO>();
    std::shared_ptr<IGlossixService> service = GetIGlossixService(c.useWsdl, c.address, rio);
    // The service returned is the rio passed in, not a new proxy.
    EXPECT_EQ(service.get(), static_cast<IGlossixService*>(rio.get()));
    // WSDL binding sets fixed service and port names and leaves URL empty. Direct binding leaves
    // WSDLLocation empty.
    if (c.useWsdl) {
      EXPECT_EQ(rio->WSDLLocation(), c.expected);
      EXPECT_EQ(rio->Service(), "IGlossixServiceservice");
      EXPECT_EQ(rio->Port(), "IGlossixServicePort");
      EXPECT_EQ(rio->URL(), "");
    } else {
      EXPECT_EQ(rio->URL(), c.expected);
      EXPECT_EQ(rio->WSDLLocation(), "");
    }
  }
}

TEST(ProxyBinding, NewProxyIsMadeWhenNoneIsGiven) {
  EndpointVariable variable(nullptr);
  std::shared_ptr<IGlossixService> service = GetIGlossixService();
  auto rio = std::dynamic_pointer_cast<THTTPRIO>(service);
  ASSERT_TRUE(rio);
  // With no arguments a new THTTPRIO is made and bound to the direct default. Since that http URL
  // has no port, its parsed parts give port 80.
  EXPECT_EQ(rio->URL(), "http://localhost/cgi-bin/glossixServer.cgi/soap/IGlossixService");
  EXPECT_EQ(rio->HTTPWebNode().URLParts().host, "localhost");
  EXPECT_EQ(rio->HTTPWebNode().URLParts().port, 80);
  EXPECT_EQ(rio->HTTPWebNode().URLParts().path, "/cgi-bin/glossixServer.cgi/soap/IGlossixService");
}

// Each URL without an http or https scheme throws the error below, and both the earlier https URL
// and its parsed parts (scheme, port 8443) stay as they were.
TEST(ProxyBinding, UrlWithAnotherSchemeIsRefusedAndThePreviousUrlStays) {
  const char* refused[] = {"ftp://127.0.0.1/soap", "file:///etc/passwd", "127.0.0.1/soap", "http//broken"};
  THTTPRIO rio;
  rio.SetURL("https://127.0.0.1:8443/soap");
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    try {
      rio.SetURL(url);
      ADD_FAILURE() << "accepted";
    } catch (const ESOAPHTTPException& e) {
      EXPECT_EQ(std::string(e.what()),
                "Invalid url '" + std::string(url) + "' - only supports 'http' and 'https' schemes");
    }
    EXPECT_EQ(rio.URL(), "https://127.0.0.1:8443/soap");
    EXPECT_EQ(rio.HTTPWebNode().URLParts().scheme, "https");
    EXPECT_EQ(rio.HTTPWebNode().URLParts().port, 8443);
  }
}

// A proxy with neither a URL nor a WSDL location is accepted when built and only fails at its
// first operation call.
TEST(ProxyBinding, ProxyWithoutUrlOrWsdlRaisesAtItsFirstCall) {
  THTTPRIO rio;
  try {
    rio.getGroups();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "No WSDL or URL property was set in the THTTPRIO component. You must set the WSDL or URL "
                 "property before invoking the Web Service");
  }
}

// Setting the URL clears the WSDL location, the service and the port, and setting a WSDL location
// clears the URL, so only one binding is ever held.
TEST(ProxyBinding, UrlAndWsdlBindingReplaceEachOther) {
  THTTPRIO rio;
  rio.SetWSDLLocation("/tmp/a.wsdl");
  rio.SetService("S");
  rio.SetPort("P");
  rio.SetURL("http://127.0.0.1/soap");
  EXPECT_EQ(rio.WSDLLocation(), "");
  EXPECT_EQ(rio.Service(), "");
  EXPECT_EQ(rio.Port(), "");
  rio.SetWSDLLocation("/tmp/b.wsdl");
  EXPECT_EQ(rio.URL(), "");
}

}  // namespace
}  // namespace glossix::client
