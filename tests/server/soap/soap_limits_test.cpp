// The bounds on a SOAP request's envelope through the real glossixServer:
// attributes on one element (namespace declarations among them) and elements
// in the message. A request over a bound gets exactly the answer of a
// malformed request, naming the bound; one within them is decoded as usual.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "contract/Errors.h"
#include "contract/soap/OPToSoapDomConvert.h"
#include "tests/support/CgiRun.h"

namespace glossix::test {
namespace {

const std::string kDecoded = "No method named 'getColours' is supported by interface 'IGlossixService'";

// An envelope of three elements whose operation element carries `attributes`
// attributes (its namespace declaration the first of them) and holds
// `children` empty elements.
std::string Request(int attributes, int children = 0) {
  std::string operation = "<NS1:getColours xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\"";
  for (int i = 1; i < attributes; ++i) operation += " a" + std::to_string(i) + "=\"\"";
  operation += ">";
  for (int i = 0; i < children; ++i) operation += "<c/>";
  return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<SOAP-ENV:Body>" + operation + "</NS1:getColours></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The same text in UTF-16, low byte first, after a byte order mark.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// What a malformed request is answered with: the fault a fresh converter
// writes for the parse error, on line 1 of a one-line body.
std::string MalformedAnswer(const std::string& reason, const std::string& ascii) {
  return TOPToSoapDomConvert().WriteFault(EDOMParseError(reason + "\r\nLine: 1\r\n" + ascii.substr(0, 40)));
}

TEST(SoapLimits, RequestsOverABoundAreAnsweredAsMalformed) {
  struct Case {
    const char* name;
    std::string ascii;  // the request, sent as it is unless `utf16`
    CgiEnv settings;
    std::optional<std::string> refusal;  // nullopt: decoded
    bool utf16 = false;
  } cases[] = {
      {"attributes at the default bound", Request(64), {}, std::nullopt},
      {"one attribute over it", Request(65), {}, "The message has more than 64 attributes on one element"},
      {"the declaration counts as one", Request(4), {{"GLOSSIX_MAX_ATTRIBUTES", "3"}},
       "The message has more than 3 attributes on one element"},
      {"in UTF-16", Request(65), {}, "The message has more than 64 attributes on one element", true},
      // One start tag over many pieces of the body: refused before it ends.
      {"95,000 attributes in 1 MB", Request(95000), {}, "The message has more than 64 attributes on one element"},
      {"a raised bound accepts", Request(65), {{"GLOSSIX_MAX_ATTRIBUTES", "65"}}, std::nullopt},
      // Request(1, n): 3 + n elements, 2 namespace declarations.
      {"elements at the bound", Request(1, 5), {{"GLOSSIX_MAX_ELEMENTS", "10"}}, std::nullopt},
      {"elements over it", Request(1, 6), {{"GLOSSIX_MAX_ELEMENTS", "10"}},
       "The message has more than 10 elements and attributes"},
      {"attributes count toward it", Request(2, 5), {{"GLOSSIX_MAX_ELEMENTS", "10"}},
       "The message has more than 10 elements and attributes"},
      {"elements over the default bound", Request(1, 9996), {},
       "The message has more than 10000 elements and attributes"},
      // Comments and processing instructions cost a node each, as elements do.
      {"comments and processing instructions count", Request(1, 0) + "<!---->" + "<?pi?>",
       {{"GLOSSIX_MAX_ELEMENTS", "6"}}, "The message has more than 6 elements and attributes"},
      {"0 is no bound", Request(1000, 100000), {{"GLOSSIX_MAX_ATTRIBUTES", "0"}, {"GLOSSIX_MAX_ELEMENTS", "0"}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CgiEnv extra = c.settings;
    extra["GLOSSIX_SETTINGS"] = "";  // the defaults, whatever the test environment sets
    CgiResult r = PostSoap(c.utf16 ? Utf16(c.ascii) : c.ascii, "", "/soap/IGlossixService", extra);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.Status(), "200 OK");
    EXPECT_EQ(r.Header("Content-Type"), "text/xml");
    if (c.refusal) {
      EXPECT_EQ(r.Body(), MalformedAnswer(*c.refusal, c.ascii));
    } else {
      EXPECT_NE(r.Body().find("<faultstring>" + kDecoded + "</faultstring>"), std::string::npos) << r.Body();
    }
  }
}

}  // namespace
}  // namespace glossix::test
