// Reading messages as other toolkits write them, and refusing malformed ones
// with the exact error class and text: requests on the server side,
// responses and faults on the client side.
#include <gtest/gtest.h>

#include "contract/Errors.h"
#include "contract/GlossixServiceIntf.h"
#include "contract/IGlossixSrvc.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"
#include "contract/TextUtil.h"
#include "contract/soap/OPToSoapDomConvert.h"

namespace glossix {
namespace {

// Envelope opening with the usual declarations; "%BODY%" is replaced by the case's body.
std::string Envelope(const std::string& inner, const std::string& envPrefix = "SOAP-ENV") {
  // The envelope prefix is used both for the element names and for its own namespace declaration,
  // so a body written with another prefix must pass that prefix, as the "soap" case does. The xsd,
  // xsi and SOAP-ENC prefixes are always declared, so bodies may use xsi:type, xsi:nil and
  // SOAP-ENC without declaring them.
  return "<?xml version=\"1.0\"?>\n<" + envPrefix + ":Envelope xmlns:" + envPrefix +
         "=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
         inner + "</" + envPrefix + ":Envelope>";
}

// Request cases are read with a server converter; response and fault cases are read with a
// default-constructed converter and the client declarations.
class SoapReadTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test and fills the process registries with both
  // declarations, which ReadRequest and ReadResponse need in order to resolve operation, parameter
  // and type names.
  static void SetUpTestSuite() {
    server::RegisterGlossixServiceIntf();
    client::RegisterIGlossixSrvc();
  }
  // Each call builds a fresh converter with the server's options, so no state passes from one case
  // to the next.
  static TOPToSoapDomConvert ServerConverter() {
    TOPToSoapDomConvert c;
    c.Options = {soSendMultiRefObj, soTryAllSchema, soRootRefNodesToBody};
    return c;
  }
};

// Each case gives raw bytes, the operation the reader must find, and the parameter values it must
// produce.
TEST_F(SoapReadTest, RequestsAsOtherToolkitsWriteThem) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* operation;
    // The values are listed in the method's parameter order, not the order the elements appear in.
    // In the second case lang comes before id, padded " 12 " still reads as 12, and in the last
    // case the missing lang reads as an empty text.
    std::vector<Value> args;
  } cases[] = {
      {"no xsi:type, encodingStyle nowhere",
       Envelope("<SOAP-ENV:Body><m:getWordById xmlns:m=\"urn:GlossixServiceIntf-IGlossixService\">"
                "<id>12</id><lang>HU</lang></m:getWordById></SOAP-ENV:Body>"),
       "getWordById", {int32_t{12}, std::string("HU")}},
      {"other envelope prefix, default namespace, encodingStyle on the operation",
       Envelope("<soap:Body><getWordById xmlns=\"urn:GlossixServiceIntf-IGlossixService\" "
                "soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                "<lang xmlns=\"\">EN</lang><id xmlns=\"\"> 12 </id></getWordById></soap:Body>",
                "soap"),
       "getWordById", {int32_t{12}, std::string("EN")}},
      {"operation in no namespace, names in capitals, parameters in a namespace",
       Envelope("<SOAP-ENV:Body><GETGROUPS/></SOAP-ENV:Body>"), "getGroups", {}},
      {"parameter as href to a multi-reference element beside the operation",
       Envelope("<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"urn:ignored-on-the-body\"><ns1:addGroup "
                "xmlns:ns1=\"urn:x\"><name href=\"#id0\"/></ns1:addGroup>"
                "<multiRef id=\"id0\" xsi:type=\"xsd:string\">Fish &amp; &lt;Chips&gt; \xC5\x91</multiRef>"
                "</SOAP-ENV:Body>"),
       "addGroup", {std::u16string(u"Fish & <Chips> \u0151")}},
      {"nil texts read as empty, missing gid as 0, unknown elements passed over",
       Envelope("<SOAP-ENV:Body><NS1:addExpression xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\">"
                "<ID xsi:type=\"xsd:string\">5</ID><lang xsi:nil=\"1\">HU</lang><extra>1</extra>"
                "<expression xsi:nil=\"true\"/></NS1:addExpression></SOAP-ENV:Body>"),
       "addExpression", {int32_t{5}, std::string(""), int32_t{0}, std::u16string(u"")}},
      {"8-bit text through the code page; whitespace kept in texts",
       Envelope("<SOAP-ENV:Body><NS1:deleteWord xmlns:NS1=\"u\"><id>1</id><lang> \xC3\xA9\xC5\x91 </lang>"
                "</NS1:deleteWord></SOAP-ENV:Body>"),
       "deleteWord", {int32_t{1}, std::string(" \xE9? ")}},
      {"header entry without mustUnderstand passed over",
       Envelope("<SOAP-ENV:Header><Auth mustUnderstand=\"0\">x</Auth><Other>y</Other></SOAP-ENV:Header>"
                "<SOAP-ENV:Body><getGroups/></SOAP-ENV:Body>"),
       "getGroups", {}},
      {"encodingStyle with the encoding namespace on the envelope and a parameter",
       "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
       "e:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><e:Body><deleteWord>"
       "<id e:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">3</id></deleteWord></e:Body></e:Envelope>",
       "deleteWord", {int32_t{3}, std::string("")}},
  };
  // ASSERT_EQ leaves the whole test function, so the first failed index or count ends every
  // remaining case, not just the current one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TInvContext ctx;
    int index = ServerConverter().ReadRequest(c.bytes, server::IGlossixServiceInfo(), ctx);
    ASSERT_EQ(index, GetMethodByName(server::IGlossixServiceInfo(), c.operation));
    ASSERT_EQ(ctx.Params().size(), c.args.size());
    // Comparing with == inside EXPECT_TRUE needs only operator== on Value. The streamed index
    // names the parameter that differs.
    for (size_t i = 0; i < c.args.size(); ++i) EXPECT_TRUE(ctx.Param(i) == c.args[i]) << "parameter " << i;
  }
}

// An empty body, a body holding only text, and an envelope with only a header and no body all come
// back as -1 rather than as an error.
TEST_F(SoapReadTest, BodyWithoutOperationNamesNone) {
  for (const std::string& body : {std::string("<SOAP-ENV:Body/>"), std::string("<SOAP-ENV:Body>text</SOAP-ENV:Body>"),
                                  std::string("<SOAP-ENV:Header/>")}) {
    SCOPED_TRACE(body);
    TInvContext ctx;
    EXPECT_EQ(ServerConverter().ReadRequest(Envelope(body), server::IGlossixServiceInfo(), ctx), -1);
  }
}

// Shared by the request and response error tests. In the request test an empty message means the
// text is not checked, but the response test always compares it, so an empty message there
// requires what() to be empty.
struct ErrorCase {
  const char* name;
  std::string bytes;
  std::string errorClass;
  std::string message;
};

// Errors are told apart by the class name ErrorClassName reports, not by a catch clause for each
// class.
std::string ClassOf(const std::exception& e) { return ErrorClassName(e); }

TEST_F(SoapReadTest, MalformedRequestsAreRefusedWithTheirMessage) {
  // 3000 opening brackets in a row, which the parser must refuse with EDOMParseError.
  const std::string deep = std::string(3000, '<');  // not even well-formed nesting
  std::string nested;
  // 300 nested opening tags that are never closed.
  for (int i = 0; i < 300; ++i) nested += "<a>";
  ErrorCase cases[] = {
      {"truncated", "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>",
       "EDOMParseError",
       "Premature end of data in tag Body line 1\r\nLine: 1\r\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http:"},
      {"empty", "", "EDOMParseError", "Document is empty\r\nLine: 1\r\n"},
      {"wrong root", "<Envelope><Body><getGroups/></Body></Envelope>", "ESOAPDomConvertError", "Invalid SOAP request"},
      {"envelope without children", Envelope(""), "ESOAPDomConvertError", "Invalid SOAP request"},
      {"two bodies", Envelope("<SOAP-ENV:Body><getGroups/></SOAP-ENV:Body><SOAP-ENV:Body/>"), "ESOAPDomConvertError",
       "Multiple body elements not supported"},
      {"unknown operation", Envelope("<SOAP-ENV:Body><NS1:getColours xmlns:NS1=\"u\"/></SOAP-ENV:Body>"),
       "ESOAPDomConvertError", "No method named 'getColours' is supported by interface 'IGlossixService'"},
      {"bad integer", Envelope("<SOAP-ENV:Body><getWordById><id>12a</id></getWordById></SOAP-ENV:Body>"),
       "EConvertError", "'12a' is not a valid integer value"},
      {"integer out of range", Envelope("<SOAP-ENV:Body><getWordById><id>2147483648</id></getWordById></SOAP-ENV:Body>"),
       "EConvertError", "'2147483648' is not a valid integer value"},
      {"empty integer", Envelope("<SOAP-ENV:Body><getWordById><id/></getWordById></SOAP-ENV:Body>"), "EConvertError",
       "'' is not a valid integer value"},
      {"nil integer", Envelope("<SOAP-ENV:Body><getWordById><id xsi:nil=\"true\">3</id></getWordById></SOAP-ENV:Body>"),
       "EConvertError", "'' is not a valid integer value"},
      {"other encodingStyle on the envelope",
       "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" e:encodingStyle=\"urn:other\">"
       "<e:Body><getGroups/></e:Body></e:Envelope>",
       "ESOAPDomConvertError", "Unsupported SOAP encodingStyle urn:other"},
      {"other encodingStyle on a parameter",
       Envelope("<SOAP-ENV:Body><deleteWord><id SOAP-ENV:encodingStyle=\"\">1</id></deleteWord></SOAP-ENV:Body>"),
       "ESOAPDomConvertError", "Unsupported SOAP encodingStyle "},
      {"mandatory header", Envelope("<SOAP-ENV:Header><Auth mustUnderstand=\"true\"/></SOAP-ENV:Header>"
                                    "<SOAP-ENV:Body><getGroups/></SOAP-ENV:Body>"),
       "ERemotableException", "Soap header Auth with attribute 'mustUnderstand' set to true was not handled"},
      {"dtd with nested entities",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;\">]>\n" + Envelope("<SOAP-ENV:Body><addGroup><name>&c;</name></addGroup>"
                                                        "</SOAP-ENV:Body>"),
       "EDOMParseError", "DTD is prohibited\r\nLine: 2\r\n<!DOCTYPE lolz [<!ENTITY a \"aaaaaaaaaa\">"},
      {"invalid utf-8", Envelope("<SOAP-ENV:Body><addGroup><name>\xFF\xFE</name></addGroup></SOAP-ENV:Body>"),
       "EDOMParseError", ""},
      {"unbalanced deep tags", deep, "EDOMParseError", ""},
      {"nesting beyond the parser's limit", nested, "EDOMParseError", ""},
  };
  // The context is built inside the try, so each case starts with an empty one.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TInvContext ctx;
      ServerConverter().ReadRequest(c.bytes, server::IGlossixServiceInfo(), ctx);
      // Reached only when ReadRequest returns normally; the case then fails but the loop goes on.
      ADD_FAILURE() << "no error raised";
    } catch (const std::exception& e) {
      // what() is streamed beside a class mismatch so the failure shows which error was actually
      // raised.
      EXPECT_EQ(ClassOf(e), c.errorClass) << e.what();
      if (!c.message.empty()) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
      // A header with mustUnderstand set must also carry the fault code "MustUnderstand", not only
      // the message.
      if (c.errorClass == "ERemotableException") {
        EXPECT_EQ(dynamic_cast<const ERemotableException&>(e).FaultCode(), "MustUnderstand");
      }
    }
  }
}

TEST_F(SoapReadTest, InvalidUtf8NamesItsBytesAndLine) {
  try {
    TInvContext ctx;
    ServerConverter().ReadRequest("<a>\n<b>\xC3\x28</b></a>", server::IGlossixServiceInfo(), ctx);
    FAIL();
  } catch (const EDOMParseError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Input is not proper UTF-8, indicate encoding ! Bytes: 0xC3 0x28 0x3C 0x2F\r\nLine: 2\r\n<b>?(</b></a>");
  }
}

// Declares NS1 for the interface's namespace and NS2 for the types' namespace. It is spliced into
// response elements and multi-reference elements in both response tests.
const char* kResponseNs = "xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\" xmlns:NS2=\"urn:GlossixServiceIntf\"";

TEST_F(SoapReadTest, ResponsesAsOtherServersWriteThem) {
  // Reads a body with operation op (addGroup unless given) and returns the resulting group, or
  // null when the result holds no record.
  auto group = [](const std::string& body, int op = client::opAddGroup) {
    TOPToSoapDomConvert converter;
    TInvContext ctx(client::IGlossixServiceInfo().methods[op]);
    converter.ReadResponse(Envelope("<SOAP-ENV:Body>" + body + "</SOAP-ENV:Body>"), client::IGlossixServiceInfo(),
                           op, ctx);
    return FromValueRecord<client::TGroup>(ctx.Result());
  };
  std::string ns = kResponseNs;
  // An inline record without href.
  auto g = group("<NS1:addGroupResponse " + ns + "><return xsi:type=\"NS2:TGroup\"><id>4</id><group>Colours</group>"
                 "</return></NS1:addGroupResponse>");
  // ASSERT_TRUE stops the test here if no record was read, because the lines after it dereference
  // g.
  ASSERT_TRUE(g);
  EXPECT_EQ(g->id, 4);
  EXPECT_EQ(g->group, u"Colours");
  // Result found by name among several children; field names exact, first occurrence used.
  g = group("<NS1:addGroupResponse " + ns + "><other/><Return href=\"#7\"/></NS1:addGroupResponse>"
            "<NS2:TGroup id=\"7\" " + ns + "><Group>no</Group><id>5</id><group>a</group><group>b</group></NS2:TGroup>");
  // The result element is found by name even when it is written "Return" and is not the first
  // child. Its href "#7" finds the element with id "7" in the body.
  ASSERT_TRUE(g);
  // "Group" does not fill the group field because field names must match exactly. Of the two group
  // elements the first wins, so the text is "a", not "b".
  EXPECT_EQ(g->id, 5);
  EXPECT_EQ(g->group, u"a");
  // An empty return without href, and an empty response element: no record.
  EXPECT_FALSE(group("<NS1:addGroupResponse " + ns + "><return/></NS1:addGroupResponse>"));
  // A self-closing response element with no result child gives a null record rather than an error.
  EXPECT_FALSE(group("<NS1:addGroupResponse " + ns + "/>"));
  // References that point at each other or at themselves end.
  g = group("<r><return href=\"#a\"/></r><x id=\"a\" href=\"#a\"><id>3</id><group href=\"#b\"/></x>"
            "<y id=\"b\" href=\"#a\">B</y>");
  // x refers to itself and y refers back to a, yet reading ends. The record takes its own children
  // from x, and its group field takes y's text "B".
  ASSERT_TRUE(g);
  EXPECT_EQ(g->id, 3);
  EXPECT_EQ(g->group, u"B");
  // A body without any element leaves the result empty.
  EXPECT_FALSE(group(""));

  // Booleans in every written form.
  for (const auto& [text, value] : std::vector<std::pair<std::string, bool>>{
           {"true", true}, {" 1 ", true}, {"TRUE", true}, {"false", false}, {"0", false}, {"False", false}}) {
    // The texts cover padding with spaces and different capitalisation; each must give the bool on
    // the right.
    SCOPED_TRACE(text);
    TOPToSoapDomConvert converter;
    TInvContext ctx(client::IGlossixServiceInfo().methods[client::opDeleteWord]);
    converter.ReadResponse(Envelope("<SOAP-ENV:Body><r><return>" + text + "</return></r></SOAP-ENV:Body>"),
                           client::IGlossixServiceInfo(), client::opDeleteWord, ctx);
    // The result must hold a bool of that value.
    EXPECT_TRUE(ctx.Result() == Value{value});
  }
}

TEST_F(SoapReadTest, ArrayResponsesFindTheirReferencesWhereverTheyStand) {
  std::string ns = kResponseNs;
  // Reads a getWordsByGroupId body and returns the client's expression array.
  auto read = [](const std::string& body) {
    TOPToSoapDomConvert converter;
    TInvContext ctx(client::IGlossixServiceInfo().methods[client::opGetWordsByGroupId]);
    converter.ReadResponse(Envelope("<SOAP-ENV:Body>" + body + "</SOAP-ENV:Body>"), client::IGlossixServiceInfo(),
                           client::opGetWordsByGroupId, ctx);
    return FromValueArray<client::TExpression>(ctx.Result());
  };
  // In the response element, in the body after it, with the same id twice, without arrayType, nil.
  auto words = read("<NS1:r " + ns + "><return><a href=\"#1\"/><b href=\"#2\"/><c href=\"#1\"/><d xsi:nil=\"1\"/>"
                    "</return><NS2:TExpression id=\"1\"><id>1</id><lang>HU</lang><value>alma</value>"
                    "</NS2:TExpression></NS1:r><NS2:TExpression id=\"2\" " + ns + "><value>apple</value>"
                    "</NS2:TExpression>");
  // Four entries: a and c share id 1, b finds id 2 outside the response element, and d is nil.
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0]->value, u"alma");
  EXPECT_EQ(words[1]->value, u"apple");
  // Two hrefs to one id give the same object, not two copies.
  EXPECT_EQ(words[0], words[2]);
  // An xsi:nil entry is a null entry of the array, so it still counts in the size.
  EXPECT_FALSE(words[3]);
  // The nearest level wins: an id inside the response element hides the body's.
  words = read("<NS1:r " + ns + "><return><item href=\"#1\"/></return><x id=\"1\"><value>near</value></x></NS1:r>"
               "<x id=\"1\"><value>far</value></x>");
  // Only one record comes back, taken from the id inside the response element; the body's element
  // with the same id is not used.
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0]->value, u"near");
  // A nil return gives an empty array even though it has a child item.
  EXPECT_TRUE(read("<NS1:r " + ns + "><return xsi:nil=\"true\"><item/></return></NS1:r>").empty());
}

TEST_F(SoapReadTest, MalformedResponsesAreRefusedWithTheirMessage) {
  // Every case is read on the client side. Unlike the request test, the message is always
  // compared, so an empty message requires an empty what().
  ErrorCase cases[] = {
      {"not an envelope", "<x:Foo xmlns:x=\"urn:x\"/>", "ESOAPDomConvertError",
       "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, urn:x:Foo found"},
      {"envelope without children", Envelope(""), "ESOAPDomConvertError", "Invalid SOAP request"},
      {"two bodies", Envelope("<SOAP-ENV:Body/><SOAP-ENV:Body/>"), "ESOAPDomConvertError", "Invalid SOAP response"},
      {"two headers", Envelope("<SOAP-ENV:Header/><SOAP-ENV:Header/><SOAP-ENV:Body/>"), "ESOAPDomConvertError",
       "Invalid SOAP response"},
      {"no result element", Envelope("<SOAP-ENV:Body><NS1:getGroupsResponse xmlns:NS1=\"urn:a\"/></SOAP-ENV:Body>"),
       "ESOAPDomConvertError",
       "SOAP Response Packet: result element expected, received \"<NS1:getGroupsResponse xmlns:NS1=\"urn:a\"/>\""},
      {"no result among several", Envelope("<SOAP-ENV:Body><r><a/><b/></r></SOAP-ENV:Body>"), "ESOAPDomConvertError",
       "SOAP Response Packet: result element expected, received \"<r><a/><b/></r>\""},
      {"fault with markup in faultstring",
       Envelope("<SOAP-ENV:Body><SOAP-ENV:Fault><faultstring>a<b/></faultstring></SOAP-ENV:Fault></SOAP-ENV:Body>"),
       "ESOAPDomConvertError", "Element does not contain a single text node"},
      {"fault without faultstring", Envelope("<SOAP-ENV:Body><SOAP-ENV:Fault/></SOAP-ENV:Body>"),
       "ERemotableException", ""},
      {"fault with CDATA and repeated faultstring",
       Envelope("<SOAP-ENV:Body><SOAP-ENV:Fault><FaultString>first</FaultString><faultstring><![CDATA[x < y]]>"
                "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body>"),
       "ERemotableException", "x < y"},
      {"truncated", "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n<e:Body><r>",
       "EDOMParseError", "Premature end of data in tag r line 2\r\nLine: 2\r\n<e:Body><r>"},
      {"undeclared prefix", "<SOAP-ENV:Envelope/>", "EDOMParseError",
       "Namespace prefix SOAP-ENV on Envelope is not defined\r\nLine: 1\r\n<SOAP-ENV:Envelope/>"},
      {"bad integer in a field", Envelope("<SOAP-ENV:Body><r><return><id> 4</id></return></r></SOAP-ENV:Body>"),
       "EConvertError", "' 4' is not a valid integer value"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TOPToSoapDomConvert converter;
      TInvContext ctx(client::IGlossixServiceInfo().methods[client::opGetGroups]);
      // Only the integer case needs getWordById, whose record result has an integer id field.
      // Every other case reads a getGroups response.
      int op = std::string(c.name) == "bad integer in a field" ? client::opGetWordById : client::opGetGroups;
      converter.ReadResponse(c.bytes, client::IGlossixServiceInfo(), op, ctx);
      ADD_FAILURE() << "no error raised";
    } catch (const std::exception& e) {
      EXPECT_EQ(ClassOf(e), c.errorClass) << e.what();
      // The padded " 4" is refused here as a field value, while the request test accepts " 12 " as
      // a parameter.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace glossix
