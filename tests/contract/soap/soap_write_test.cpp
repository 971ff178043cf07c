// The converter writes the request, response and fault envelopes element for
// element, attribute for attribute, as the worked examples of the protocol
// show them; and the endpoint's fixed fault text byte for byte.
#include <gtest/gtest.h>

#include "contract/Errors.h"
#include "contract/GlossixServiceIntf.h"
#include "contract/IGlossixSrvc.h"
#include "contract/RecordFields.h"
#include "contract/soap/OPToSoapDomConvert.h"
#include "contract/soap/SoapFault.h"
#include "tests/contract/soap/SoapTestTree.h"

namespace glossix {
namespace {

using test::MessageTree;

// Every expected tree starts with this depth-0 envelope line, so each test compares only what
// follows it; the four namespace declarations must come in exactly this order.
constexpr const char* kEnvelopeLine =
    "0 SOAP-ENV:Envelope xmlns:SOAP-ENV=ENV xmlns:xsd=XSD xmlns:xsi=XSI xmlns:SOAP-ENC=ENC\n";

// Shared setup for the write tests. The interface tables are registered once for the whole suite,
// and the helpers build the server-side converter and a two-record getGroups result.
class SoapWriteTest : public ::testing::Test {
 protected:
  // Runs once, before the first test. Both the server and client interface descriptions must be
  // registered before any test reads IGlossixServiceInfo or hands it to the converter.
  static void SetUpTestSuite() {
    server::RegisterGlossixServiceIntf();
    client::RegisterIGlossixSrvc();
  }
  // The server's options plus one switch. With refsToBody false, the multi-reference elements
  // (records written once with an id and pointed to by href) are placed inside the response
  // element, and NS2 is declared there. With true, they sit beside the response element in the
  // Body, one level higher, and NS2 moves onto the Body.
  static TOPToSoapDomConvert ServerConverter(bool refsToBody) {
    TOPToSoapDomConvert c;
    c.Options = {soSendMultiRefObj, soTryAllSchema};
    // Set is applied after the two fixed options, so this flag is turned on or off without
    // touching them.
    c.Options.Set(soRootRefNodesToBody, refsToBody);
    return c;
  }
  // Builds a context for server method 4, whose response element is getGroupsResponse, and fills
  // its result with two shared records that have ids 4 and 9.
  static TInvContext GetGroupsResult() {
    TInvContext ctx(server::IGlossixServiceInfo().methods[4]);
    auto colours = std::make_shared<server::TGroup>();
    colours->id = 4;
    colours->group = "Colours";
    auto animals = std::make_shared<server::TGroup>();
    animals->id = 9;
    animals->group = "Animals";
    // The record fields id 4 and id 9 are data. The id=1 and id=2 attributes in the written XML
    // are reference numbers assigned in array order, and they are unrelated to these values.
    ctx.Result() = ToValueArray(server::TArrayOfGroup{colours, animals});
    return ctx;
  }
};

// The request is written with the client's default options. The parameters come out as unprefixed
// child elements in declaration order, and each one carries its xsi:type. The char16_t string is
// written as an ordinary xsd:string.
TEST_F(SoapWriteTest, AddExpressionRequest) {
  TOPToSoapDomConvert converter;  // the client's default setting
  TInvContext ctx(client::IGlossixServiceInfo().methods[client::opAddExpression]);
  ctx.Param(0) = int32_t{-1};
  ctx.Param(1) = std::string("HU");
  ctx.Param(2) = int32_t{3};
  ctx.Param(3) = std::u16string(u"alma");
  std::string bytes = converter.WriteRequest(client::IGlossixServiceInfo(), client::opAddExpression, ctx);

  EXPECT_EQ(MessageTree(bytes), std::string(kEnvelopeLine) +
                                    "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
                                    "2 NS1:addExpression xmlns:NS1=urn:GlossixServiceIntf-IGlossixService\n"
                                    "3 id xsi:type=xsd:int '-1'\n"
                                    "3 lang xsi:type=xsd:string 'HU'\n"
                                    "3 gid xsi:type=xsd:int '3'\n"
                                    "3 expression xsi:type=xsd:string 'alma'\n");
  // Declaration with version only, UTF-8 without BOM, no whitespace between elements.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\"?>", 0), 0u);
  // The first line break comes right after the declaration's "?>", so the declaration stands alone
  // on its line.
  EXPECT_EQ(bytes.find('\n'), bytes.find("?>") + 2);
  // Together with the next check, this shows that the body is written with no indentation and no
  // line breaks between elements.
  EXPECT_EQ(bytes.find(" <"), std::string::npos);
  EXPECT_EQ(bytes.find("\n<", bytes.find('\n') + 1), std::string::npos);
}

// With references kept inside the response element, both TGroup elements follow the return array
// at depth 3, in array order, and each is written once. NS2 is declared on the response element,
// the first place it is needed.
TEST_F(SoapWriteTest, GetGroupsResponseWithReferencesInTheResponseElement) {
  TInvContext ctx = GetGroupsResult();
  std::string bytes = ServerConverter(false).WriteResponse(server::IGlossixServiceInfo(), 4, ctx);
  EXPECT_EQ(MessageTree(bytes),
            std::string(kEnvelopeLine) +
                "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
                "2 NS1:getGroupsResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService"
                " xmlns:NS2=urn:GlossixServiceIntf\n"
                "3 return xsi:type=SOAP-ENC:Array SOAP-ENC:arrayType=NS2:TGroup[2]\n"
                "4 item href=#1\n"
                "4 item href=#2\n"
                "3 NS2:TGroup id=1 xsi:type=NS2:TGroup\n"
                "4 id xsi:type=xsd:int '4'\n"
                "4 group xsi:type=xsd:string 'Colours'\n"
                "3 NS2:TGroup id=2 xsi:type=NS2:TGroup\n"
                "4 id xsi:type=xsd:int '9'\n"
                "4 group xsi:type=xsd:string 'Animals'\n");
}

// The same result with references in the body: the TGroup elements move to depth 2, after
// getGroupsResponse, and the NS2 declaration is lifted to the Body so that it covers them.
TEST_F(SoapWriteTest, GetGroupsResponseWithReferencesInTheBody) {
  TInvContext ctx = GetGroupsResult();
  std::string bytes = ServerConverter(true).WriteResponse(server::IGlossixServiceInfo(), 4, ctx);
  EXPECT_EQ(MessageTree(bytes),
            std::string(kEnvelopeLine) +
                "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC xmlns:NS2=urn:GlossixServiceIntf\n"
                "2 NS1:getGroupsResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService\n"
                "3 return xsi:type=SOAP-ENC:Array SOAP-ENC:arrayType=NS2:TGroup[2]\n"
                "4 item href=#1\n"
                "4 item href=#2\n"
                "2 NS2:TGroup id=1 xsi:type=NS2:TGroup\n"
                "3 id xsi:type=xsd:int '4'\n"
                "3 group xsi:type=xsd:string 'Colours'\n"
                "2 NS2:TGroup id=2 xsi:type=NS2:TGroup\n"
                "3 id xsi:type=xsd:int '9'\n"
                "3 group xsi:type=xsd:string 'Animals'\n");
  // The multi-reference elements are in the type namespace.
  xml::XmlDocument doc = xml::XmlDocument::Parse(bytes);
  // The document element is the Envelope, and its first element child is the Body. The Body's
  // first child is the response element, and the second is the first TGroup.
  xml::XmlNode body = doc.DocumentElement().FirstElementChild();
  // The namespace is checked as resolved by a real parse, not only by its prefix, because NS2 is
  // now declared on the Body rather than on the element itself.
  EXPECT_EQ(body.FirstElementChild().NextElementSibling().NamespaceURI(), "urn:GlossixServiceIntf");
}

TEST_F(SoapWriteTest, ResponsesByResultKind) {
  auto group = std::make_shared<server::TGroup>();
  group->id = 4;
  group->group = "Colours";
  // The method field is an index into the server's method table. The tree field holds the expected
  // lines after the envelope line, and refsToBody picks the converter option.
  struct Case {
    const char* name;
    int method;
    Value result;
    bool refsToBody;
    std::string tree;  // from the body down
  } cases[] = {
      {"record", 0, RecordPtr(group), false,
       "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
       "2 NS1:addGroupResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService xmlns:NS2=urn:GlossixServiceIntf\n"
       "3 NS2:TGroup id=1 xsi:type=NS2:TGroup\n"
       "4 id xsi:type=xsd:int '4'\n"
       "4 group xsi:type=xsd:string 'Colours'\n"
       "3 return href=#1\n"},
      {"record, references in the body", 0, RecordPtr(group), true,
       "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC xmlns:NS2=urn:GlossixServiceIntf\n"
       "2 NS1:addGroupResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService\n"
       "3 return href=#1\n"
       "2 NS2:TGroup id=1 xsi:type=NS2:TGroup\n"
       "3 id xsi:type=xsd:int '4'\n"
       "3 group xsi:type=xsd:string 'Colours'\n"},
      {"no record", 5, RecordPtr(), false,
       "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
       "2 NS1:getWordByIdResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService\n"
       "3 return xsi:nil=true\n"},
      {"no record, references in the body", 5, RecordPtr(), true,
       "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
       "2 NS1:getWordByIdResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService\n"
       "3 return xsi:nil=true\n"},
      {"empty array", 6, ValueArray{}, false,
       "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
       "2 NS1:getWordsByGroupIdResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService"
       " xmlns:NS2=urn:GlossixServiceIntf\n"
       "3 return xsi:type=SOAP-ENC:Array SOAP-ENC:arrayType=NS2:TExpression[0]\n"},
      {"array with an empty entry and a repeated record", 4, ValueArray{RecordPtr(), RecordPtr(group), RecordPtr(group)},
       false,
       "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
       "2 NS1:getGroupsResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService xmlns:NS2=urn:GlossixServiceIntf\n"
       "3 return xsi:type=SOAP-ENC:Array SOAP-ENC:arrayType=NS2:TGroup[3]\n"
       "4 item xsi:nil=true\n"
       "4 item href=#1\n"
       "4 item href=#1\n"
       "3 NS2:TGroup id=1 xsi:type=NS2:TGroup\n"
       "4 id xsi:type=xsd:int '4'\n"
       "4 group xsi:type=xsd:string 'Colours'\n"},
      {"boolean", 7, true, false,
       "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
       "2 NS1:deleteWordResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService\n"
       "3 return xsi:type=xsd:boolean 'true'\n"},
      {"boolean false", 7, false, true,
       "1 SOAP-ENV:Body SOAP-ENV:encodingStyle=ENC\n"
       "2 NS1:deleteWordResponse xmlns:NS1=urn:GlossixServiceIntf-IGlossixService\n"
       "3 return xsi:type=xsd:boolean 'false'\n"},
  };
  // The cases show four rules. A null record writes return xsi:nil=true, with no NS2 declaration
  // either way. An empty array still declares NS2 because its arrayType names NS2:TExpression[0].
  // A record that appears twice is written once, and both items point to #1. A null entry becomes
  // item xsi:nil=true and takes no reference number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context per case keeps one case's result out of the next.
    TInvContext ctx(server::IGlossixServiceInfo().methods[c.method]);
    ctx.Result() = c.result;
    // A new converter is built for every case, and each expected tree numbers its references from
    // #1.
    std::string bytes = ServerConverter(c.refsToBody).WriteResponse(server::IGlossixServiceInfo(), c.method, ctx);
    // Adding a const char* to a std::string gives a std::string, so the envelope line and the case
    // tree form one expected value.
    EXPECT_EQ(MessageTree(bytes), kEnvelopeLine + c.tree);
  }
}

// An ordinary exception and a remotable one produce different fault bodies. Neither gets an
// encodingStyle on the Body, and the refsToBody option has no visible effect on faults.
TEST_F(SoapWriteTest, FaultForAnOrdinaryAndARemoteError) {
  TOPToSoapDomConvert converter = ServerConverter(true);
  // An ordinary exception gives an empty faultactor, the faultcode SOAP-ENV:Server and the message
  // as faultstring, in that order, with no detail element.
  EXPECT_EQ(MessageTree(converter.WriteFault(
                ESOAPDomConvertError("No method named 'getColours' is supported by interface 'IGlossixService'"))),
            std::string(kEnvelopeLine) +
                "1 SOAP-ENV:Body\n"
                "2 SOAP-ENV:Fault\n"
                "3 faultactor\n"
                "3 faultcode 'SOAP-ENV:Server'\n"
                "3 faultstring 'No method named 'getColours' is supported by interface 'IGlossixService''\n");

  // The arguments are the message, the fault code and the actor.
  ERemotableException remote("Soap header Auth with attribute 'mustUnderstand' set to true was not handled",
                             "MustUnderstand", "urn:actor");
  // For a remotable exception, the code is prefixed with SOAP-ENV:, the actor is filled in, and a
  // detail element carries the exception type, typed by xsi:type in the urn:InvokeRegistry
  // namespace.
  EXPECT_EQ(MessageTree(converter.WriteFault(remote)),
            std::string(kEnvelopeLine) +
                "1 SOAP-ENV:Body\n"
                "2 SOAP-ENV:Fault\n"
                "3 faultactor 'urn:actor'\n"
                "3 faultcode 'SOAP-ENV:MustUnderstand'\n"
                "3 faultstring 'Soap header Auth with attribute 'mustUnderstand' set to true was not handled'\n"
                "3 detail\n"
                "4 NS1:ERemotableException xmlns:NS1=urn:InvokeRegistry xsi:type=NS1:ERemotableException\n");

  // 8-bit message text goes through the code page: byte E9 is U+00E9.
  std::string bytes = converter.WriteFault(EConvertError("caf\xE9 & <b>"));
  // The raw bytes are checked rather than the tree, so the test sees both the two-byte UTF-8 form
  // and the entity escapes of & and <.
  EXPECT_NE(bytes.find("<faultstring>caf\xC3\xA9 &amp; &lt;b&gt;</faultstring>"), std::string::npos) << bytes;
}

// The fixed text is a template, not a DOM write: it has single quotes around the encoding, spaces
// between some tags, and no faultactor. Even so, the message is escaped and converted to UTF-8 in
// the same way as in converter faults.
TEST_F(SoapWriteTest, FixedFaultText) {
  EXPECT_EQ(FixedFaultText("Interface 'X' & <Y> not found \xE9"),
            "<?xml version=\"1.0\" encoding='UTF-8'?> <SOAP-ENV:Envelope "
            "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" ><SOAP-ENV:Body> <SOAP-ENV:Fault> "
            "<faultcode>SOAP-ENV:Server</faultcode><faultstring>Interface 'X' &amp; &lt;Y&gt; not found \xC3\xA9"
            "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// The Encoding property is copied into the declaration exactly as given, lower case included. A
// method with no parameters is written as a self-closing element.
TEST_F(SoapWriteTest, EncodingPropertyGoesIntoTheDeclaration) {
  TOPToSoapDomConvert converter;
  converter.Encoding = "utf-8";
  TInvContext ctx(client::IGlossixServiceInfo().methods[client::opGetGroups]);
  std::string bytes = converter.WriteRequest(client::IGlossixServiceInfo(), client::opGetGroups, ctx);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
  EXPECT_NE(bytes.find("<NS1:getGroups xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\"/>"), std::string::npos);
}

}  // namespace
}  // namespace glossix
