// The XML adapter over libxml2: building with ordered attributes and
// declarations, serializing, parsing (encodings, blanks, refused DTDs) and the
// parse error texts.
#include <gtest/gtest.h>

#include <string>

#include "contract/Errors.h"
#include "contract/xml/XmlDocument.h"

namespace glossix::xml {
namespace {

// These URIs are used by the ordering test, for the default WSDL namespace and for the xs prefix.
constexpr const char* kWsdl = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char* kXs = "http://www.w3.org/2001/XMLSchema";

TEST(XmlDocumentTest, KeepsDeclarationsAndAttributesInTheOrderSet) {
  XmlDocument doc("utf-8");
  // An unprefixed name with a namespace declares that namespace as the default, and that xmlns
  // becomes the element's first attribute.
  XmlNode defs = doc.CreateDocumentElement("definitions", kWsdl);
  defs.DeclareNamespace("xs", kXs);
  defs.SetAttribute("name", "IGlossixServiceservice");
  defs.SetAttribute("targetNamespace", "http://tempuri.org/");
  // This declaration comes after the two ordinary attributes and is serialized in that position,
  // so declarations and attributes share a single order, the order of the calls.
  defs.DeclareNamespace("tns", "http://tempuri.org/");
  XmlNode types = defs.AppendElement("types", kWsdl);
  // The xs prefix is already in scope from definitions, so schema gets no declaration of its own.
  XmlNode schema = types.AppendElement("xs:schema", kXs);
  schema.SetAttribute("targetNamespace", "urn:GlossixServiceIntf");
  // The quotes in the value become &quot;, because attribute values are written inside double
  // quotes.
  defs.AppendElement("message", kWsdl).SetAttribute("name", "a&b<\"c\"");

  // The default form has no indentation, a newline after the declaration, and a trailing newline.
  EXPECT_EQ(doc.Serialize(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""
            " name=\"IGlossixServiceservice\" targetNamespace=\"http://tempuri.org/\" xmlns:tns=\"http://tempuri.org/\">"
            "<types><xs:schema targetNamespace=\"urn:GlossixServiceIntf\"/></types>"
            "<message name=\"a&amp;b&lt;&quot;c&quot;\"/></definitions>\n");
  // With indent set, each level is indented by two more spaces and every element starts on its own
  // line.
  EXPECT_EQ(doc.Serialize({.indent = true}),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\""
            " name=\"IGlossixServiceservice\" targetNamespace=\"http://tempuri.org/\" xmlns:tns=\"http://tempuri.org/\">\n"
            "  <types>\n"
            "    <xs:schema targetNamespace=\"urn:GlossixServiceIntf\"/>\n"
            "  </types>\n"
            "  <message name=\"a&amp;b&lt;&quot;c&quot;\"/>\n"
            "</definitions>\n");

  // The same order comes back from a parse that keeps it.
  XmlDocument parsed = XmlDocument::Parse(doc.Serialize(), {.keepAttributeOrder = true});
  std::vector<std::string> names;
  // With keepAttributeOrder set, Attributes() includes the xmlns declarations, in document order.
  for (const XmlAttribute& a : parsed.DocumentElement().Attributes()) names.push_back(a.qualifiedName);
  EXPECT_EQ(names, (std::vector<std::string>{"xmlns", "xmlns:xs", "name", "targetNamespace", "xmlns:tns"}));
}

TEST(XmlDocumentTest, ElementsTakeThePrefixInScopeOrDeclareIt) {
  XmlDocument doc;
  XmlNode env = doc.CreateDocumentElement("SOAP-ENV:Envelope", "http://schemas.xmlsoap.org/soap/envelope/");
  env.DeclareNamespace("SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/");  // already there: nothing
  env.DeclareNamespace("xsi", "http://www.w3.org/2001/XMLSchema-instance");
  XmlNode body = env.AppendElement("SOAP-ENV:Body", "http://schemas.xmlsoap.org/soap/envelope/");
  // No prefix is in scope for urn:a, so NS1 is declared on this element.
  XmlNode op = body.AppendElement("NS1:getGroups", "urn:a");
  // With no namespace given, the element is plain and unprefixed, and nothing is declared because
  // no default namespace is in scope.
  XmlNode first = op.AppendElement("x");
  // The new element goes before first. The xsi prefix is in scope from the envelope, so no
  // declaration is added.
  op.InsertElementBefore(first, "w").SetAttributeNS("http://www.w3.org/2001/XMLSchema-instance", "xsi:nil", "true");
  // The carriage return is written as &#13;, because a raw CR LF would be read back as a plain LF
  // under XML line-end handling.
  first.SetText("1 < 2 & 3 > 2\r\n");

  EXPECT_EQ(doc.DocumentElement().XmlText(),
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
            " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>"
            "<NS1:getGroups xmlns:NS1=\"urn:a\"><w xsi:nil=\"true\"/><x>1 &lt; 2 &amp; 3 &gt; 2&#13;\n</x>"
            "</NS1:getGroups></SOAP-ENV:Body></SOAP-ENV:Envelope>");
  // The URI is matched without regard to case, so "URN:A" finds NS1.
  EXPECT_EQ(op.FindPrefix("URN:A"), "NS1");
  // The declaration sits on a child of body, so it is not in scope for body itself.
  EXPECT_EQ(body.FindPrefix("urn:a"), std::nullopt);
  EXPECT_EQ(first.LookupNamespace("xsi"), "http://www.w3.org/2001/XMLSchema-instance");
  EXPECT_EQ(first.Parent().QualifiedName(), "NS1:getGroups");
  // An element may not bind a prefix it already declares to a different URI.
  EXPECT_THROW(op.DeclareNamespace("NS1", "urn:b"), std::invalid_argument);

  // A nearer declaration of the same prefix hides the outer one.
  XmlNode inner = op.AppendElement("NS1:inner", "urn:b");
  EXPECT_EQ(inner.FindPrefix("urn:a"), std::nullopt);
  EXPECT_EQ(inner.FindPrefix("urn:b"), "NS1");
}

// A child with no namespace under a root with a default namespace must be written with xmlns="",
// or it would be read back in urn:x.
TEST(XmlDocumentTest, UnqualifiedElementUnderADefaultNamespaceUndeclaresIt) {
  XmlDocument doc;
  XmlNode root = doc.CreateDocumentElement("a", "urn:x");
  root.AppendElement("b");
  XmlDocument back = XmlDocument::Parse(doc.Serialize());
  EXPECT_EQ(back.DocumentElement().FirstElementChild().NamespaceURI(), "");
}

// Writes a byte-order mark and then each code unit, low byte first; for example, 'a' (0x0061)
// becomes 61 00. Only single-unit characters are encoded correctly this way.
std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(XmlDocumentTest, ParsesEncodingsAndDropsBlankText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"utf8 without declaration", "<a> <b>\xC5\x91 &amp; x</b>\n  </a>", "\xC5\x91 & x"},
      {"utf8 with bom", "\xEF\xBB\xBF<a><b>\xC3\xA9</b></a>", "\xC3\xA9"},
      {"latin1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\n<b>\xE9</b></a>", "\xC3\xA9"},
      {"utf16le with bom", Utf16Le(u"<a><b>\u00E9</b></a>"), "\xC3\xA9"},
      {"cdata", "<a><b><![CDATA[<x>]]></b></a>", "<x>"},
  };
  // In each encoding, the whitespace-only text around b is dropped so that a has one child, and
  // b's text comes back as UTF-8. The Latin-1 byte E9 becomes C3 A9, the entity is decoded, and
  // the CDATA content is read as text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc = XmlDocument::Parse(c.bytes);
    XmlNode a = doc.DocumentElement();
    // ASSERT stops the case here, so FirstChild below is never read when blank text was kept.
    ASSERT_EQ(a.ChildCount(), 1u);
    XmlNode b = a.FirstChild();
    EXPECT_EQ(b.LocalName(), "b");
    EXPECT_EQ(b.Text(), c.text);
    EXPECT_EQ(b.ChildCount(), 1u);
  }
}

// Blank-only content is removed even from leaf elements, so b and c have no children at all.
TEST(XmlDocumentTest, BlankOnlyContentIsDropped) {
  XmlDocument doc = XmlDocument::Parse("<a><b>   </b><c>\n\t</c></a>");
  for (XmlNode n : doc.DocumentElement().Children()) EXPECT_FALSE(n.HasChildNodes()) << n.LocalName();
}

TEST(XmlDocumentTest, ParseErrorsGiveReasonLineAndSourceText) {
  struct Case {
    const char* name;
    std::string bytes;
    int line;
    std::string source;
  } cases[] = {
      {"truncated", "<a>\n<b>unfinished", 2, "<b>unfinished"},
      {"empty", "", 1, ""},
      {"mismatched tag", "<a>\n  <b></c>\n</a>", 2, "  <b></c>"},
      {"invalid utf8", "<a>\n<b>\xC3\x28</b></a>", 2, "<b>?(</b></a>"},
      {"long line cut at forty", "<a>\n<" + std::string(60, 'x') + " y=>", 2, "<" + std::string(39, 'x')},
      {"dtd with nested entities",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY e0 \"x\">\n<!ENTITY e1 \"&e0;&e0;&e0;&e0;\">\n]>\n<a>&e1;</a>",
       2, "<!DOCTYPE a ["},
      {"external entity", "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>", 1, "<!DOCTYPE a SYSTEM \"file:///etc/passwd\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      XmlDocument::Parse(c.bytes);
      ADD_FAILURE() << "parsed";
    } catch (const EDOMParseError& e) {
      std::string message = e.what();
      std::string tail = "\r\nLine: " + std::to_string(c.line) + "\r\n" + c.source;
      // The length check keeps the substr below in range and ensures that something comes before
      // the tail.
      ASSERT_GT(message.size(), tail.size()) << message;
      EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
      // If the text before the first CR were all spaces, the first non-space character would be
      // that CR, so this inequality requires a reason that is not blank.
      EXPECT_NE(message.find_first_not_of(' '), 0u + message.find('\r')) << "a reason stands first: " << message;
    }
  }
}

TEST(XmlDocumentTest, AttributesAndTextRoundTrip) {
  XmlDocument doc;
  XmlNode a = doc.CreateDocumentElement("a");
  const std::string tricky = "x & y < z > \"q\" 'r'\ttab\nline\r\xC5\x91";
  a.SetAttribute("v", tricky);
  // The second call replaces the value, and the count check below shows that no second attribute
  // is added.
  a.SetAttribute("v", tricky + "!");  // replaced in place
  a.AppendElement("t").SetText(tricky);
  XmlDocument back = XmlDocument::Parse(doc.Serialize());
  // The tab, newline and CR in the value come back exactly, so they must be written as character
  // references; a literal one would be normalized to a space.
  EXPECT_EQ(back.DocumentElement().Attribute("v"), tricky + "!");
  EXPECT_EQ(back.DocumentElement().Attributes().size(), 1u);
  EXPECT_EQ(back.DocumentElement().FirstElementChild().Text(), tricky);
}

// XML 1.0 cannot carry these characters at all: a fault quoting them (a SOAP
// action of "\x1F" once made the endpoint's fault unreadable) must still parse.
TEST(XmlDocumentTest, ControlCharactersAreWrittenAsQuestionMarks) {
  // The literal is split so that \x01 is not read together with the following b as the single hex
  // escape \x01b.
  const std::string text = "a\x01" "b\x1F\x0B\tc\nd";
  // The bytes 01, 1F and 0B each become '?', while the tab and newline, which XML allows, are
  // kept.
  const std::string written = "a?b??\tc\nd";
  XmlDocument doc;
  XmlNode a = doc.CreateDocumentElement("a");
  a.SetAttribute("v", text);
  a.AppendElement("t").SetText(text);
  XmlDocument back = XmlDocument::Parse(doc.Serialize());
  EXPECT_EQ(back.DocumentElement().Attribute("v"), written);
  EXPECT_EQ(back.DocumentElement().FirstElementChild().Text(), written);

  std::string escaped;
  // AppendEscapedText applies the same replacement. This text has no & < or >, so its escaped form
  // equals the written one.
  AppendEscapedText(escaped, text);
  EXPECT_EQ(escaped, written);
}

// Markup is written where it stands, never merged into the text around it
// (libxml2 merges adjacent text nodes), and each time the node is written.
TEST(XmlDocumentTest, MarkupIsWrittenAsItStandsBetweenTextNodes) {
  XmlDocument doc;
  XmlNode a = doc.CreateDocumentElement("a");
  a.AppendText("x<");
  int writes = 0;
  // The callback is called on every write, and its output goes into the stream unescaped, at its
  // place among the text nodes.
  a.AppendMarkup([&](std::string& out) {
    ++writes;
    out.append("<b id=\"1\"/>");
  }, 12);
  a.AppendMarkup([](std::string& out) { out.append("&amp;"); }, 5);
  a.AppendText(">y");
  a.AppendElement("c");
  EXPECT_EQ(doc.Serialize(), "<?xml version=\"1.0\"?>\n<a>x&lt;<b id=\"1\"/>&amp;&gt;y<c/></a>\n");
  EXPECT_EQ(a.XmlText(), "<a>x&lt;<b id=\"1\"/>&amp;&gt;y<c/></a>");
  // Serialize and XmlText each call the writer once, because the markup is never cached.
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(a.Text(), "x<>y") << "readers of the tree see no text in markup";
  // The five children are two text nodes, two markup nodes and c, and none of them have been
  // merged.
  EXPECT_EQ(a.ChildCount(), 5u);
}

}  // namespace
}  // namespace glossix::xml
