// The information page, the port type listing at /wsdl and the WS-Inspection
// document, through the real program: exact head and banner, overview and
// detail view, the registered types table, both spellings of
// /inspection.wsil, and request-derived text escaped in every page.
#include <gtest/gtest.h>

#include <regex>

#include "contract/xml/XmlDocument.h"
#include "tests/support/CgiRun.h"

namespace glossix {
namespace {

using test::CgiEnv;
using test::CgiResult;

// The page links start with this base, built from HTTP_HOST, SERVER_PORT and SCRIPT_NAME as set in
// Get. With port 80 the escaping test expects no port in the address.
constexpr const char* kBase = "http://127.0.0.1:8080/cgi-bin/glossixServer.cgi";

// Runs the program once as a CGI GET over HTTP/1.1. Entries in extra are applied after the
// defaults, so they replace variables such as HTTP_HOST or add new ones.
CgiResult Get(const std::string& pathInfo, const std::string& query = "", const CgiEnv& extra = {}) {
  CgiEnv env = {
      {"REQUEST_METHOD", "GET"},      {"SERVER_PROTOCOL", "HTTP/1.1"},
      {"PATH_INFO", pathInfo},        {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"},
      {"HTTP_HOST", "127.0.0.1"},     {"SERVER_PORT", "8080"},
      {"QUERY_STRING", query},
  };
  for (const auto& [k, v] : extra) env[k] = v;
  return test::RunCgi(env);
}

// The page text without markup, entities made plain, for reading rows.
std::string PlainText(std::string html) {
  // The class [^>]* removes each tag separately. Only &nbsp; is turned back into a blank; other
  // entities such as &gt; stay as written.
  html = std::regex_replace(html, std::regex("<[^>]*>"), "");
  html = std::regex_replace(html, std::regex("&nbsp;"), " ");
  return html;
}

// Overlapping hits are counted too, because each search restarts one character after the previous
// hit, not after its end.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// This exact style block follows the style tag in both HTML pages, every line ending in CR LF,
// from the comment opener to the closing style tag.
const std::string kStyleSheet =
    "<!--\r\n"
    "body       {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt; margin-left: 0px; margin-top: "
    "0px; margin-right: 0px; }\r\n"
    "h1         {color: #333333; font-size: 18pt; font-style: normal; font-weight: bold; }\r\n"
    "h2         {color: #333333; font-size: 14pt; font-style: normal; font-weight: bold; }\r\n"
    "h3         {color: #333333; font-size: 12pt; font-style: normal; font-weight: bold; }\r\n"
    ".h1Style   {color: #333333; font-size: 18pt; font-style: normal; font-weight: bold; }\r\n"
    ".TblRow    {color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10pt; font-weight: "
    "normal; }\r\n"
    ".TblRow1   {color: #333333; background-color: #f5f5dc; font-family: Verdana, Arial, Helvetica, sans-serif; "
    "font-size: 9pt; font-weight: normal; }\r\n"
    ".TblRow0   {color: #333333; background-color: #d9d4aa; font-family: Verdana, Arial, Helvetica, sans-serif; "
    "font-size: 9pt; font-weight: normal; }\r\n"
    ".TblHdr    {color: #CCCC99; background-color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; "
    "font-size: 10pt; font-weight: bold; text-align: center;}\r\n"
    ".IntfName  {color: #660000; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10pt; font-weight: "
    "bold; }\r\n"
    ".MethName  {color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 8pt; font-weight: "
    "bold; text-decoration: none; }\r\n"
    ".ParmName  {color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 8pt; "
    "text-decoration: none; }\r\n"
    ".Namespace {color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt; font-style: "
    "italic; }\r\n"
    ".WSDL      {color: #990000; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 8pt; font-weight: "
    "bold; }\r\n"
    ".MainBkgnd {background-color : #d9d4aa; }\r\n"
    ".Info      {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 12pt; font-weight: bold; }\r\n"
    ".NavBar    {color: #660000; background-color: #f5f5dc; font-family: Verdana, Arial, Helvetica, sans-serif; "
    "font-size: 8pt; font-weight: bold;text-decoration: none; }\r\n"
    ".Off       {color: #A0A0A0; }\r\n"
    ".Tip \t    {color: #666666; font-family : Verdana, Arial, Helvetica, sans-serif; font-weight : normal; "
    "font-size : 9pt; }\r\n"
    "--></style>";

// The title table that follows body on every page; page is the text after "glossixServer - ".
std::string Banner(const std::string& page) {
  return "<table class=\"MainBkgnd\" border=0 cellpadding=0 cellspacing=0 width=\"100%\"><tr><td>&nbsp;</td></tr>"
         "<tr><td class=\"h1Style\" align=\"center\">glossixServer - " + page + "</td></tr></table>";
}

// An empty path, the root, an unknown path and a SOAP path requested by GET all answer 200
// text/html with the information page. Its head holds a META naming inspection.wsil, and the style
// element stands between head and body.
TEST(InfoPageTest, EveryOtherPathGetsTheInformationPageWithItsHeadAndBanner) {
  const std::string head =
      "<html><head><META name=\"serviceInspection\" content=\"inspection.wsil\"><title>glossixServer</title>"
      "</head><style type=\"text/css\">" + kStyleSheet + "\r\n<body>" + Banner("Service Info Page");
  for (const char* path : {"", "/", "/anything", "/soap/IGlossixService"}) {
    SCOPED_TRACE(path);
    CgiResult r = Get(path);
    EXPECT_EQ(r.Status(), "200 OK");
    EXPECT_EQ(r.Header("Content-Type"), "text/html");
    const std::string body = r.Body();
    EXPECT_EQ(body.substr(0, head.size()), head);
    EXPECT_EQ(body.substr(body.size() - 14), "</body></html>");
  }
}

// The overview links each port type to its detail view through ?intf= and lists IGlossixService
// before IWSDLPublish. Each operation sits in its own list, and InquireSoap must not appear
// anywhere.
TEST(InfoPageTest, OverviewListsBothPortTypesWithTheirOperations) {
  const std::string body = Get("/").Body();
  const size_t glossix = body.find("<a class=\"IntfName\" href=\"" + std::string(kBase) +
                                   "?intf=IGlossixService\">IGlossixService</a>");
  const size_t publisher = body.find("?intf=IWSDLPublish\">IWSDLPublish</a>");
  ASSERT_NE(glossix, std::string::npos);
  ASSERT_NE(publisher, std::string::npos);
  EXPECT_LT(glossix, publisher);
  EXPECT_EQ(body.find("InquireSoap"), std::string::npos) << "a port type without a class is not listed";
  EXPECT_NE(body.find("glossixServer - PortTypes:"), std::string::npos);
  EXPECT_NE(body.find("<a class=\"WSDL\" href=\"" + std::string(kBase) + "/wsdl/IGlossixService\">WSDL</a>"),
            std::string::npos);
  for (const char* op : {"addGroup", "modifyGroup", "addExpression", "modifyExpression", "getGroups",
                         "getWordById", "getWordsByGroupId", "deleteWord", "GetPortTypeList", "GetXSDForTypeSystem"})
    EXPECT_NE(body.find(std::string("<ul><li><span class=\"MethName\">") + op + "</span></li></ul>"),
              std::string::npos)
        << op;
  EXPECT_NE(body.find("<span class=\"Tip\">Lists all the PortTypes published by this Service</span>"),
            std::string::npos);
  // The WSIL line links to the inspection document under the same base.
  EXPECT_NE(body.find("WSIL:&nbsp;&nbsp;<span class=\"Tip\">Link to WS-Inspection document of Services <a href=\"" +
                      std::string(kBase) + "/inspection.wsil\">here</a></span>"),
            std::string::npos);
}

// When intf names a port type, the page shows a breadcrumb back to the base and the namespace in
// parentheses. Only that port type is shown, and the WSIL line is absent.
TEST(InfoPageTest, DetailViewShowsOnePortTypeWithItsSignatures) {
  const std::string body = Get("/", "intf=IGlossixService").Body();
  EXPECT_NE(body.find("<a href=\"" + std::string(kBase) +
                      "\">glossixServer</a>&nbsp;&gt;&nbsp;<span class=\"Off\">IGlossixService</span>"),
            std::string::npos);
  EXPECT_NE(body.find("<span class=\"Namespace\">(urn:GlossixServiceIntf-IGlossixService)</span>"),
            std::string::npos);
  EXPECT_EQ(body.find("IWSDLPublish"), std::string::npos);
  EXPECT_EQ(body.find("WSIL:"), std::string::npos);
  // A signature cell spans several spans: the return type with a trailing blank, the name and
  // opening parenthesis, then each parameter type and a &nbsp;-prefixed name.
  EXPECT_NE(body.find("<td class=\"ParmName\">TGroup </td><td><span class=\"MethName\">addGroup(</span>"
                      "<span class=\"MethName\"></span><span class=\"ParmName\">string</span>"
                      "<span class=\"MethName\">&nbsp;name</span><span class=\"MethName\">)</span></td>"),
            std::string::npos);
  // Each match is made plain, and the search goes on in the suffix, so rows keep page order. The
  // lazy .*? ends a match at the first </tr>.
  std::smatch m;
  std::vector<std::string> rows;
  std::string rest = body;
  const std::regex row("<tr><td width=\"10%\" class=\"MethName\">&nbsp;</td>(.*?)</tr>");
  while (std::regex_search(rest, m, row)) {
    rows.push_back(PlainText(m[1]));
    rest = m.suffix();
  }
  // Each row reads as return type, name, then typed parameters. The &nbsp; before each parameter
  // name has become a plain blank through PlainText.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "TGroup addGroup(string name)",
                      "TGroup modifyGroup(int id, string name)",
                      "TExpression addExpression(int id, string lang, int gid, string expression)",
                      "TExpression modifyExpression(int id, string lang, int gid, string expression)",
                      "TArrayOfGroup getGroups()",
                      "TExpression getWordById(int id, string lang)",
                      "TArrayOfExpression getWordsByGroupId(int gid, string lang)",
                      "boolean deleteWord(int id, string lang)",
                  }));
}

// intf is compared with case, so a lower-case name, an unknown name and a port type that is not
// listed all fall back to the overview without a breadcrumb.
TEST(InfoPageTest, IntfMustNameAPortTypeExactly) {
  for (const char* query : {"intf=iglossixservice", "intf=IUnknown", "intf=InquireSoap"}) {
    SCOPED_TRACE(query);
    const std::string body = Get("/", query).Body();
    EXPECT_NE(body.find("glossixServer - PortTypes:"), std::string::npos);
    EXPECT_EQ(body.find("class=\"Off\""), std::string::npos);
  }
}

// Only the exact value 1 adds the table. It is anchored as "types", comes after the WSIL line, and
// its closing tags end the page.
TEST(InfoPageTest, TypesTableOnlyWithTypesEqualToOne) {
  const std::string withTypes = Get("/", "types=1").Body();
  const size_t table = withTypes.find("<a name=\"types\"></a><center><h3>Registered Types</h3>");
  ASSERT_NE(table, std::string::npos);
  EXPECT_GT(table, withTypes.find("WSIL:")) << "the table follows the port type list";
  const std::string end = "</table></center></body></html>";
  EXPECT_EQ(withTypes.substr(withTypes.size() - end.size()), end);
  const std::string plain = PlainText(withTypes.substr(table));
  // With tags removed, a row's cells run together with no separator, so each expected text is the
  // concatenated cells.
  for (const char* row : {"TGroupTGroupurn:GlossixServiceIntfTGroup ",
                          "TArrayOfGroupTArrayOfGroupurn:GlossixServiceIntf (tkDynArray)"})
    EXPECT_NE(plain.find(row), std::string::npos) << row;
  EXPECT_NE(plain.find("Integerinthttp://www.w3.org/2001/XMLSchema (tkInteger)"), std::string::npos);
  EXPECT_NE(plain.find("TWideStringDynArrayTWideStringDynArrayhttp://glossix.example.com/namespaces/Types "
                       "(tkDynArray)"),
            std::string::npos);
  // Row classes alternate, so the Integer row has TblRow1 and the String row TblRow0.
  EXPECT_NE(withTypes.find("<tr><td class=\"TblRow1\">Integer</td>"), std::string::npos) << "rows alternate";
  EXPECT_NE(withTypes.find("<tr><td class=\"TblRow0\">String</td>"), std::string::npos);

  // "yes", "0" and an empty query add no table.
  for (const char* query : {"types=yes", "types=0", ""}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(Get("/", query).Body().find("Registered Types"), std::string::npos);
  }
}

// /wsdl, with or without a trailing slash, gives a fixed listing compared byte for byte, CR LF
// included. Its head has no META line, and an empty documentation cell holds &nbsp;.
TEST(ListingPageTest, ListsThePortTypesWithLinksToTheirDocuments) {
  const std::string head = "<html><head><title>glossixServer</title></head><style type=\"text/css\">" +
                           kStyleSheet + "\r\n<body>" + Banner("WebService Listing") + "\r\n";
  const std::string rows =
      "<center><br>\r\n<table border=1 cellspacing=1 cellpadding=2 >\r\n<tr>\r\n"
      "<td class=\"TblHdr\">Port Type</td>\r\n<td class=\"TblHdr\">Namespace URI</td>\r\n"
      "<td class=\"TblHdr\">Documentation</td>\r\n<td class=\"TblHdr\">WSDL</td>\r\n</tr>\r\n"
      "<tr>\r\n<td class=\"TblRow\">IGlossixService</td>\r\n"
      "<td class=\"TblRow\">urn:GlossixServiceIntf-IGlossixService</td>\r\n<td class=\"TblRow\">&nbsp;</td>\r\n"
      "<td class=\"TblRow\"><a href=\"" + std::string(kBase) + "/wsdl/IGlossixService\">IGlossixService</a></td>\r\n"
      "</tr>\r\n"
      "<tr>\r\n<td class=\"TblRow\">IWSDLPublish</td>\r\n"
      "<td class=\"TblRow\">http://glossix.example.com/namespaces/Types</td>\r\n"
      "<td class=\"TblRow\">Lists all the PortTypes published by this Service</td>\r\n"
      "<td class=\"TblRow\"><a href=\"" + std::string(kBase) + "/wsdl/IWSDLPublish\">IWSDLPublish</a></td>\r\n"
      "</tr>\r\n</table>\r\n</center>\r\n</body></html>\r\n";
  for (const char* path : {"/wsdl", "/wsdl/"}) {
    SCOPED_TRACE(path);
    CgiResult r = Get(path);
    EXPECT_EQ(r.Status(), "200 OK");
    EXPECT_EQ(r.Header("Content-Type"), "text/html");
    EXPECT_EQ(r.Body(), head + rows);
  }
}

// The path is matched without case. The document starts with the XML declaration, and each service
// holds exactly abstract, name and description in that order.
TEST(WSInspectionTest, BothSpellingsGiveTheDocumentWithTwoServices) {
  for (const char* path : {"/inspection.wsil", "/INSPECTION.WSIL"}) {
    SCOPED_TRACE(path);
    CgiResult r = Get(path);
    EXPECT_EQ(r.Status(), "200 OK");
    EXPECT_EQ(r.Header("Content-Type"), "text/xml");
    const std::string body = r.Body();
    EXPECT_EQ(body.rfind("<?xml version=\"1.0\"?>\r\n", 0), 0u) << body.substr(0, 60);
    // Equal counts of LF and CR LF mean no LF stands alone.
    EXPECT_EQ(Count(body, "\n"), Count(body, "\r\n")) << "every line ends with CR LF";
    xml::XmlDocument doc = xml::XmlDocument::Parse(body);
    xml::XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.LocalName(), "inspection");
    EXPECT_EQ(root.NamespaceURI(), "http://schemas.xmlsoap.org/ws/2001/10/inspection/");
    std::vector<std::string> services;
    for (const xml::XmlNode& service : root.ElementChildren()) {
      std::vector<xml::XmlNode> parts = service.ElementChildren();
      ASSERT_EQ(parts.size(), 3u);
      EXPECT_EQ(parts[0].LocalName(), "abstract");
      EXPECT_EQ(parts[1].LocalName(), "name");
      EXPECT_EQ(parts[2].LocalName(), "description");
      EXPECT_EQ(parts[2].Attribute("referencedNamespace"), "http://schemas.xmlsoap.org/wsdl/");
      // Each entry reads name|abstract|location, so an empty abstract leaves two adjacent bars and
      // a missing location leaves the last field empty.
      services.push_back(parts[1].Text() + "|" + parts[0].Text() + "|" + parts[2].Attribute("location").value_or(""));
    }
    EXPECT_EQ(services, (std::vector<std::string>{
                            "IGlossixService||" + std::string(kBase) + "/wsdl/IGlossixService",
                            "IWSDLPublish|Lists all the PortTypes published by this Service|" + std::string(kBase) +
                                "/wsdl/IWSDLPublish",
                        }));
  }
}

// The first "location" attribute in document order.
std::string FirstLocation(const xml::XmlNode& element) {
  // The search is depth-first, parents before children. An element's own attribute wins, and an
  // empty value counts as not found, so the search goes on.
  if (auto location = element.Attribute("location")) return *location;
  for (const xml::XmlNode& child : element.ElementChildren())
    if (std::string found = FirstLocation(child); !found.empty()) return found;
  return "";
}

// A host header that carries markup reaches no page unescaped.
TEST(EscapingTest, MarkupInTheHostIsEscapedInEveryPage) {
  // The host carries a quote and tags, and port 80 keeps the port out of the base.
  const CgiEnv evil = {{"HTTP_HOST", "h\"><script>alert(1)</script>"}, {"SERVER_PORT", "80"}};
  // In HTML the quote and the less-than and greater-than signs become entities.
  const std::string escapedBase = "http://h&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;/cgi-bin/glossixServer.cgi";
  struct Case {
    const char* path;
    const char* query;
  } cases[] = {{"/", ""}, {"/", "intf=IGlossixService"}, {"/wsdl", ""}};
  // No HTML page may contain a raw script tag, and each must contain the escaped base.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + "?" + c.query);
    const std::string body = Get(c.path, c.query, evil).Body();
    EXPECT_EQ(body.find("<script>"), std::string::npos);
    EXPECT_NE(body.find(escapedBase), std::string::npos);
  }
  // The XML documents escape it as XML: the address reads back unchanged.
  const std::string rawBase = "http://h\"><script>alert(1)</script>/cgi-bin/glossixServer.cgi";
  struct XmlCase {
    const char* path;
    std::string location;
  } xmlCases[] = {{"/inspection.wsil", rawBase + "/wsdl/IGlossixService"},
                  {"/wsdl/IGlossixService", rawBase + "/soap/IGlossixService"}};
  // No XML document may contain a raw tag either. Once parsed, its first location reads back as
  // the raw host: the inspection document points at the WSDL, and the WSDL at the SOAP address.
  for (const XmlCase& c : xmlCases) {
    SCOPED_TRACE(c.path);
    const std::string body = Get(c.path, "", evil).Body();
    EXPECT_EQ(body.find("<script>"), std::string::npos);
    xml::XmlDocument doc = xml::XmlDocument::Parse(body);
    EXPECT_EQ(FirstLocation(doc.DocumentElement()), c.location);
  }
}

}  // namespace
}  // namespace glossix
