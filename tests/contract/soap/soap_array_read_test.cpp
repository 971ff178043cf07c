// Array responses read without a tree give exactly what the tree reader gives:
// the same records (one object for each element referenced twice), the same
// empty entries, the same error class and text. The shapes the server writes
// and the usual ones of other toolkits are taken by the streaming reader; for
// every other shape it steps aside and the tree reader answers.
#include <gtest/gtest.h>

#include <typeinfo>

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/GlossixServiceIntf.h"
#include "contract/IGlossixSrvc.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"
#include "contract/TextUtil.h"
#include "contract/soap/ArrayResponseReader.h"
#include "contract/soap/OPToSoapDomConvert.h"

namespace glossix {
namespace {

// Envelope opening tag declaring the four standard prefixes that every message below uses; kClose
// ends it.
constexpr const char* kOpen =
    "<?xml version=\"1.0\"?>\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">";
constexpr const char* kClose = "</SOAP-ENV:Envelope>";
// The response element declares NS1 for the service and NS2 for the record types, so records
// inside it may use NS2 without declaring it.
constexpr const char* kResponse =
    "<NS1:getWordsByGroupIdResponse xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\" "
    "xmlns:NS2=\"urn:GlossixServiceIntf\">";
constexpr const char* kResponseEnd = "</NS1:getWordsByGroupIdResponse>";
constexpr const char* kArray = "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TExpression[2]\">";

// A multi-reference element of an expression with the given id attribute and content.
std::string Expr(const std::string& id, const std::string& content) {
  // The id is inserted verbatim, so callers pass already-escaped text such as "a&amp;b".
  return "<NS2:TExpression id=\"" + id + "\" xsi:type=\"NS2:TExpression\">" + content + "</NS2:TExpression>";
}
// The four fields of an expression in the order id, gid, lang, value, each carrying an xsi:type.
std::string Fields(const std::string& id, const std::string& gid, const std::string& lang, const std::string& value) {
  return "<id xsi:type=\"xsd:int\">" + id + "</id><gid xsi:type=\"xsd:int\">" + gid +
         "</gid><lang xsi:type=\"xsd:string\">" + lang + "</lang><value xsi:type=\"xsd:string\">" + value +
         "</value>";
}
// Elements outside the response element, with the type namespace declared on each.
std::string Declared(std::string elements) {
  // Records placed after the body cannot see the NS2 declarations on Body and the response
  // element, so each one declares NS2 itself.
  return ReplaceAll(std::move(elements), "<NS2:TExpression ", "<NS2:TExpression xmlns:NS2=\"urn:GlossixServiceIntf\" ");
}
// A whole message: the body's content between the envelope's tags.
std::string Message(const std::string& body) { return kOpen + body + kClose; }
// The usual body: the response element with `inside`, then `after` in the body;
// both declare the type namespace.
std::string Body(const std::string& inside, const std::string& after = "") {
  // Body declares NS2 too, so records passed in `after`, beside the response element, still
  // resolve their prefix.
  return "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
         "xmlns:NS2=\"urn:GlossixServiceIntf\">" +
         std::string(kResponse) + inside + kResponseEnd + after + "</SOAP-ENV:Body>";
}
std::string Items(const std::string& items) { return kArray + items + "</return>"; }

// References to ids 1 and 2, matching kTwoRecords; both records have id 7 and group 3 and differ
// in language and text.
const std::string kTwoRefs = Items("<item href=\"#1\"/><item href=\"#2\"/>");
const std::string kTwoRecords =
    Expr("1", Fields("7", "3", "HU", "h\xC5\x91s")) + Expr("2", Fields("7", "3", "EN", "hero"));

// What a read gave: the error, or one line per entry and which entries share a record.
struct Outcome {
  // Holds the exception's type name and message when the read threw; rows and sameAs stay empty in
  // that case.
  std::string error;
  std::vector<std::string> rows;
  std::vector<size_t> sameAs;  // per entry: the first entry with the same record
  // The defaulted equality compares error, rows and sameAs, so the two readers must agree on error
  // text, every row and every sharing of records.
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.error.empty() ? "" : "error " + o.error);
  for (size_t i = 0; i < o.rows.size(); ++i) *os << "\n  " << o.rows[i] << " (as " << o.sameAs[i] << ")";
}

class SoapArrayReadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server::RegisterGlossixServiceIntf();
    client::RegisterIGlossixSrvc();
  }
  // Reads the bytes as the client would for `method`; DirectRecordArrays selects the streaming
  // path (true) or the tree reader (false). Each entry becomes "id|gid|lang|value" for an
  // expression, "id|group" for a group, "-" for a null entry and "?" for any other record type.
  static Outcome Read(const std::string& bytes, bool direct, int method = client::opGetWordsByGroupId) {
    Outcome out;
    TOPToSoapDomConvert converter;
    converter.DirectRecordArrays = direct;
    TInvContext ctx(client::IGlossixServiceInfo().methods[method]);
    try {
      converter.ReadResponse(bytes, client::IGlossixServiceInfo(), method, ctx);
    } catch (const std::exception& e) {
      // Keeping the exception's dynamic type with its text means a reader that throws a different
      // class with the same message still fails the comparison.
      out.error = std::string(typeid(e).name()) + ": " + e.what();
      return out;
    }
    // These std::get calls lie outside the try block. A result or entry of another kind throws
    // std::bad_variant_access out of Read, failing the test.
    const ValueArray& items = std::get<ValueArray>(ctx.Result());
    for (size_t i = 0; i < items.size(); ++i) {
      const RecordPtr& r = std::get<RecordPtr>(items[i]);
      if (auto* e = dynamic_cast<client::TExpression*>(r.get()))
        out.rows.push_back(std::to_string(e->id) + "|" + std::to_string(e->gid) + "|" + WideToUtf8(e->lang) + "|" +
                           WideToUtf8(e->value));
      else if (auto* g = dynamic_cast<client::TGroup*>(r.get()))
        out.rows.push_back(std::to_string(g->id) + "|" + WideToUtf8(g->group));
      else
        out.rows.push_back(r ? "?" : "-");
      // sameAs holds the earliest earlier entry with the same shared pointer, or the entry's own
      // index. For the entries #2, nil, #2 it is 0, 1, 0. Null entries always point at themselves
      // because r is tested first.
      size_t first = i;
      for (size_t j = 0; j < i; ++j)
        if (r && std::get<RecordPtr>(items[j]) == r) first = std::min(first, j);
      out.sameAs.push_back(first);
    }
    return out;
  }
  // Both readers agree; `taken`: the streaming reader reads it itself.
  static void ExpectSame(const std::string& bytes, bool taken, int method = client::opGetWordsByGroupId) {
    // The tree read is the reference outcome. ReadRecordArrayResponse is then called directly; its
    // having a value shows that the streaming reader took the message instead of stepping aside.
    Outcome tree = Read(bytes, false, method);
    EXPECT_EQ(Read(bytes, true, method), tree);
    const auto& info = client::IGlossixServiceInfo();
    EXPECT_EQ(soap::ReadRecordArrayResponse(bytes, info, info.methods[method]).has_value(), taken);
  }
};

// The server's converter writes getWordsByGroupId responses four ways: records in the body or in
// the response element, each written as text or node by node. The list covers empty, escaped,
// control-character, high-byte and blank texts. Odd ids get "HU" and even ones an empty language.
TEST_F(SoapArrayReadTest, TheServersOwnResponsesAreReadWithoutATree) {
  client::TArrayOfExpression expected;
  server::TArrayOfExpression list;
  const std::string texts[] = {"", "plain", "Fish & <Chips> > \"q\"", "t\tl\nr\r", "\xC5\x91\xC3\xA9 \xFF", "  blank  ",
                               "   "};
  int id = 0;
  for (const std::string& text : texts) {
    auto e = std::make_shared<server::TExpression>();
    e->id = ++id;
    e->gid = -id;
    e->lang = id % 2 ? "HU" : "";
    e->value = text;
    list.push_back(e);
  }
  // Entry 7 is null, and entry 8 is the same object as entry 2, so it must come back as that one
  // record (sameAs[8] == 2) rather than a copy.
  list.push_back(nullptr);
  list.push_back(list[2]);
  for (bool refsToBody : {true, false}) {
    for (bool direct : {true, false}) {
      SCOPED_TRACE(std::string(refsToBody ? "in the body" : "in the response element") +
                   (direct ? ", written as text" : ", written node by node"));
      TOPToSoapDomConvert server;
      server.Options = {soSendMultiRefObj, soTryAllSchema};
      // Set toggles only soRootRefNodesToBody and keeps the two options assigned above.
      server.Options.Set(soRootRefNodesToBody, refsToBody);
      server.DirectRecordArrays = direct;
      // Server index 6 is getWordsByGroupId. The client reads it by its own opGetWordsByGroupId,
      // because the two tables order operations differently.
      TInvContext ctx(server::IGlossixServiceInfo().methods[6]);
      ctx.Result() = ToValueArray(list);
      std::string bytes = server.WriteResponse(server::IGlossixServiceInfo(), 6, ctx);
      ExpectSame(bytes, true);
      Outcome read = Read(bytes, true);
      ASSERT_EQ(read.rows.size(), list.size());
      EXPECT_EQ(read.rows[2], "3|-3|HU|Fish & <Chips> > \"q\"");
      EXPECT_EQ(read.rows[4], "5|-5|HU|\xC3\x85\xC2\x91\xC3\x83\xC2\xA9 \xC3\xBF") << "each byte one character";
      EXPECT_EQ(read.rows[6], "7|-7|HU|") << "whitespace alone is no text";
      EXPECT_EQ(read.rows[7], "-");
      EXPECT_EQ(read.sameAs[8], 2u);
    }
  }
  // A getGroups response covers the second record type, written at server index 4 and read at the
  // client's opGetGroups.
  TOPToSoapDomConvert server;
  server.Options = {soSendMultiRefObj, soTryAllSchema, soRootRefNodesToBody};
  TInvContext groups(server::IGlossixServiceInfo().methods[4]);
  auto g = std::make_shared<server::TGroup>();
  g->id = 4;
  g->group = "Colours";
  groups.Result() = ToValueArray(server::TArrayOfGroup{g});
  ExpectSame(server.WriteResponse(server::IGlossixServiceInfo(), 4, groups), true, client::opGetGroups);
}

// Each case states whether the streaming reader takes the message, and the direct and tree reads
// must match whether it does or not. Taken shapes include records before the references, beside
// the response element or the body, a duplicate id where the first wins, and a nearer level
// overriding farther ones. CDATA, comments, markup or references inside fields, headers, faults, a
// DOCTYPE, broken XML and a non-SOAP root all make it step aside.
TEST_F(SoapArrayReadTest, ShapesOfOtherToolkitsAndOddMessages) {
  struct Case {
    const char* name;
    std::string bytes;
    bool taken;
  } cases[] = {
      {"references in the response element", Message(Body(kTwoRefs + kTwoRecords)), true},
      {"references before the array", Message(Body(kTwoRecords + kTwoRefs)), true},
      {"references beside the response element",
       Message(Body(kTwoRefs, Expr("1", Fields("1", "1", "HU", "a")) + Expr("2", Fields("2", "1", "HU", "b")))), true},
      {"references beside the body",
       Message(Body(kTwoRefs) +
               Declared(Expr("1", Fields("1", "1", "HU", "a")) + Expr("2", Fields("2", "1", "HU", "b")))),
       true},
      {"the same element referenced twice, and an empty entry",
       Message(Body(Items("<item href=\"#2\"/><item xsi:nil=\"1\"/><item href=\"#2\"/>") + kTwoRecords)), true},
      {"first element with an id wins", Message(Body(kTwoRefs + kTwoRecords + Expr("2", Fields("9", "9", "X", "x")))),
       true},
      {"a nearer level wins",
       Message(Body(kTwoRefs + Expr("1", Fields("5", "5", "A", "near")), Expr("1", Fields("6", "6", "B", "far"))) +
               Declared(Expr("2", Fields("2", "2", "C", "c")) + Expr("1", Fields("8", "8", "D", "farthest")))),
       true},
      {"empty array", Message(Body("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TExpression[0]\"/>")),
       true},
      {"nil array", Message(Body("<return xsi:nil=\"true\"><item href=\"#1\"/></return>" + kTwoRecords)), true},
      {"blank, nil and padded fields, unknown and repeated children, another record type",
       Message(Body(kTwoRefs + Expr("1", "<x>1</x><id> </id><id>2</id><gid xsi:nil=\"true\">4</gid><lang>\n</lang>"
                                         "<value>  v  </value><value>second</value>") +
                    "<NS2:TExpression id=\"2\" xsi:type=\"NS2:TGroup\">" + Fields("3", "3", "EN", "g") +
                    "</NS2:TExpression>")),
       false},
      {"blank lang, padded value, unknown and repeated children, another record type",
       Message(Body(kTwoRefs + Expr("1", "<x>1</x><id>1</id><id>2</id><gid>4</gid><lang>\n</lang>"
                                         "<value>  v  </value><value>second</value>") +
                    "<NS2:TExpression id=\"2\" xsi:type=\"NS2:TGroup\">" + Fields("3", "3", "EN", "g") +
                    "</NS2:TExpression>")),
       true},
      {"comments, instructions and text around the elements",
       Message("<!-- c --><SOAP-ENV:Body>x<?pi?>" + std::string(kResponse) + "<!-- c -->" + kTwoRefs +
               kTwoRecords + "text" + kResponseEnd + "</SOAP-ENV:Body>"),
       true},
      {"ampersands in references and texts",
       Message(Body(Items("<item href=\"#a&amp;b\"/><item href=\"#2\"/>") +
                    Expr("a&amp;b", Fields("1", "1", "HU", "&lt;&amp;&#x151;")) +
                    Expr("2", Fields("2", "2", "EN", "&#13;")))),
       true},
      {"a header after the body", Message(Body(kTwoRefs + kTwoRecords) + "<SOAP-ENV:Header/>"), false},
      {"result named Result among other children",
       Message(Body("<other/><Result><item href=\"#1\"/></Result>" + Expr("1", Fields("1", "1", "HU", "r")))), true},
      {"the one child",
       Message(Body("<whatever><item href=\"#1\"/></whatever>", Expr("1", Fields("1", "1", "HU", "w")))), true},
      {"no result element", Message(Body("<a/><b/>")), false},
      {"a reference that finds nothing", Message(Body(Items("<item href=\"#9\"/>") + kTwoRecords)), false},
      {"an inline entry", Message(Body(Items("<item>" + Fields("1", "1", "HU", "in") + "</item>"))), false},
      {"an empty entry without nil", Message(Body(Items("<item/>"))), false},
      {"an empty id", Message(Body(Items("<item href=\"#\"/><item href=\"#\"/>") + Expr("", Fields("1", "1", "", "")))),
       false},
      {"CDATA in a field", Message(Body(kTwoRefs + Expr("1", "<value><![CDATA[<b>]]></value>") + kTwoRecords)), false},
      {"a comment in a field", Message(Body(kTwoRefs + Expr("1", "<value>a<!--c-->b</value>") + kTwoRecords)), false},
      {"markup in a field", Message(Body(kTwoRefs + Expr("1", "<value>a<b>c</b></value>") + kTwoRecords)), false},
      {"a field by reference",
       Message(Body(kTwoRefs + Expr("1", "<value href=\"#v\"/>") + "<v id=\"v\">far</v>" + kTwoRecords)), false},
      {"a number with blanks", Message(Body(kTwoRefs + Expr("1", "<id> 12</id>") + kTwoRecords)), false},
      {"a number that is none", Message(Body(kTwoRefs + Expr("1", "<gid>x</gid>") + kTwoRecords)), false},
      {"a header",
       Message("<SOAP-ENV:Header><h mustUnderstand=\"1\"/></SOAP-ENV:Header>" + Body(kTwoRefs + kTwoRecords)), false},
      {"a fault",
       Message("<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>No &amp; way"
               "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body>"),
       false},
      {"two bodies", Message(Body(kTwoRefs + kTwoRecords) + "<SOAP-ENV:Body/>"), false},
      {"an empty body", Message("<SOAP-ENV:Body/>"), false},
      {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]>" + Message(Body(kTwoRefs)),
       false},
      {"not well-formed", Message(Body(kTwoRefs + kTwoRecords)).substr(0, 300), false},
      {"not an envelope", "<Envelope>" + Body(kTwoRefs + kTwoRecords) + "</Envelope>", false},
  };
  // The two similar cases differ in one thing. A blank id and a nil gid make the streaming reader
  // step aside. The same record with a valid id and gid is still taken, even with a blank lang, a
  // padded value, unknown and repeated children and a TGroup-typed element.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSame(c.bytes, c.taken);
  }
}

// Both the Latin-1 message, declared in its XML prolog, and the UTF-16 one, marked only by its
// little-endian byte-order mark, must be taken by the streaming reader and decoded as the tree
// reader decodes them.
TEST_F(SoapArrayReadTest, EncodingsOtherThanUtf8) {
  // The new prolog replaces the default one, which substr drops by its exact length, newline
  // included.
  std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                       Message(Body(kTwoRefs + Expr("1", Fields("1", "1", "HU", "\xE9t\xE9")) + kTwoRecords))
                           .substr(std::string("<?xml version=\"1.0\"?>\n").size());
  ExpectSame(latin1, true);
  std::string utf8 = Message(Body(kTwoRefs + kTwoRecords));
  std::string utf16 = "\xFF\xFE";
  // Each byte becomes one UTF-16LE code unit with a zero high byte, so the high bytes in
  // kTwoRecords become separate characters. That is enough here, because only agreement between
  // the two readers is checked.
  for (char c : utf8) {
    utf16 += c;
    utf16 += '\0';
  }
  ExpectSame(utf16, true);
}

}  // namespace
}  // namespace glossix
