// The WSDL documents that the real glossixServer publishes under /wsdl/<port
// type>: their whole structure (element by element, attributes in written
// order), the port addresses for the request's host and port, the
// port-address file, and the names used for a port type written in another case.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "contract/xml/XmlDocument.h"
#include "tests/support/CgiRun.h"

namespace glossix {
namespace {

using test::CgiEnv;
using test::CgiResult;

CgiResult Get(const std::string& pathInfo, const CgiEnv& extra = {},
              const std::string& binary = GLOSSIX_SERVER_BIN) {
  CgiEnv env = {
      {"REQUEST_METHOD", "GET"},
      {"SERVER_PROTOCOL", "HTTP/1.1"},
      {"PATH_INFO", pathInfo},
      {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"},
      {"HTTP_HOST", "127.0.0.1"},
      {"SERVER_PORT", "8080"},
  };
  // Later assignments win. An empty value such as SERVER_PORT="" stays set as an empty variable
  // rather than being removed, which is what the NoServerPort case relies on.
  for (const auto& [k, v] : extra) env[k] = v;
  // With no input, RunCgi closes the child's standard input at once, so the program reads end of
  // file.
  return test::RunCgi(env, "", binary);
}

// One line per element: two blanks per depth, the qualified name, then each
// attribute and declaration in written order as " name=value".
void Flatten(const xml::XmlNode& element, int depth, std::string& out) {
  out += std::string(2 * depth, ' ') + element.QualifiedName();
  // The parse keeps attributes in written order, so a reordered attribute or namespace declaration
  // changes this line and fails the comparison.
  for (const xml::XmlAttribute& a : element.Attributes()) out += " " + a.qualifiedName + "=" + a.value;
  out += "\n";
  // Only element children are visited, so text, comments and whitespace never reach the output.
  // That is why the test checks indentation separately.
  for (const xml::XmlNode& child : element.ElementChildren()) Flatten(child, depth + 1, out);
}

std::string Structure(const std::string& document) {
  // Without keepAttributeOrder the order written here would not follow the document.
  xml::XmlDocument doc = xml::XmlDocument::Parse(document, {.keepAttributeOrder = true});
  std::string out;
  Flatten(doc.DocumentElement(), 0, out);
  return out;
}

// This replaces the TNS placeholder in the expected document. It contains no "TNS" itself, so the
// replace loop below ends.
constexpr const char* kTargetNamespace = "http://glossix.example.com/wsdl/";

// The document of IGlossixService with one port, in the form Structure() gives.
std::string ExpectedGlossixDocument(const std::string& portName, const std::string& address) {
  // The fixed part runs up to the portType element. The operations, binding and service that
  // follow are built by the loops below.
  std::string doc = R"(definitions xmlns=http://schemas.xmlsoap.org/wsdl/ xmlns:xs=http://www.w3.org/2001/XMLSchema name=IGlossixServiceservice targetNamespace=TNS xmlns:tns=TNS xmlns:soap=http://schemas.xmlsoap.org/wsdl/soap/ xmlns:soapenc=http://schemas.xmlsoap.org/soap/encoding/ xmlns:mime=http://schemas.xmlsoap.org/wsdl/mime/ xmlns:ns1=urn:GlossixServiceIntf
  types
    xs:schema targetNamespace=urn:GlossixServiceIntf xmlns=urn:GlossixServiceIntf
      xs:complexType name=TGroup
        xs:sequence
          xs:element name=id type=xs:int
          xs:element name=group type=xs:string
      xs:complexType name=TExpression
        xs:sequence
          xs:element name=id type=xs:int
          xs:element name=gid type=xs:int
          xs:element name=lang type=xs:string
          xs:element name=value type=xs:string
      xs:complexType name=TArrayOfGroup
        xs:complexContent
          xs:restriction base=soapenc:Array
            xs:sequence
            xs:attribute ref=soapenc:arrayType n1:arrayType=ns1:TGroup[] xmlns:n1=http://schemas.xmlsoap.org/wsdl/
      xs:complexType name=TArrayOfExpression
        xs:complexContent
          xs:restriction base=soapenc:Array
            xs:sequence
            xs:attribute ref=soapenc:arrayType n1:arrayType=ns1:TExpression[] xmlns:n1=http://schemas.xmlsoap.org/wsdl/
  message name=addGroup0Request
    part name=name type=xs:string
  message name=addGroup0Response
    part name=return type=ns1:TGroup
  message name=modifyGroup1Request
    part name=id type=xs:int
    part name=name type=xs:string
  message name=modifyGroup1Response
    part name=return type=ns1:TGroup
  message name=addExpression2Request
    part name=id type=xs:int
    part name=lang type=xs:string
    part name=gid type=xs:int
    part name=expression type=xs:string
  message name=addExpression2Response
    part name=return type=ns1:TExpression
  message name=modifyExpression3Request
    part name=id type=xs:int
    part name=lang type=xs:string
    part name=gid type=xs:int
    part name=expression type=xs:string
  message name=modifyExpression3Response
    part name=return type=ns1:TExpression
  message name=getGroups4Request
  message name=getGroups4Response
    part name=return type=ns1:TArrayOfGroup
  message name=getWordById5Request
    part name=id type=xs:int
    part name=lang type=xs:string
  message name=getWordById5Response
    part name=return type=ns1:TExpression
  message name=getWordsByGroupId6Request
    part name=gid type=xs:int
    part name=lang type=xs:string
  message name=getWordsByGroupId6Response
    part name=return type=ns1:TArrayOfExpression
  message name=deleteWord7Request
    part name=id type=xs:int
    part name=lang type=xs:string
  message name=deleteWord7Response
    part name=return type=xs:boolean
  portType name=IGlossixService
)";
  // The array order gives each operation its message number: getGroups is index 4, so its messages
  // are getGroups4Request and getGroups4Response.
  const char* ops[] = {"addGroup",    "modifyGroup", "addExpression",     "modifyExpression",
                       "getGroups",   "getWordById", "getWordsByGroupId", "deleteWord"};
  // The loop bound 8 must match the size of ops.
  for (int k = 0; k < 8; ++k) {
    const std::string op = ops[k], n = std::to_string(k);
    doc += "    operation name=" + op + "\n";
    doc += "      input message=tns:" + op + n + "Request\n";
    doc += "      output message=tns:" + op + n + "Response\n";
  }
  doc += "  binding name=IGlossixServicebinding type=tns:IGlossixService\n";
  doc += "    soap:binding style=rpc transport=http://schemas.xmlsoap.org/soap/http\n";
  const std::string body =
      " use=encoded encodingStyle=http://schemas.xmlsoap.org/soap/encoding/ "
      "namespace=urn:GlossixServiceIntf-IGlossixService\n";
  // Binding operations carry no number. Their soapAction is the namespace-interface string, then
  // "#", then the operation name, and the input and output share one soap:body line.
  for (const std::string op : ops) {
    doc += "    operation name=" + op + "\n";
    doc += "      soap:operation soapAction=urn:GlossixServiceIntf-IGlossixService#" + op + " style=rpc\n";
    doc += "      input\n        soap:body" + body;
    doc += "      output\n        soap:body" + body;
  }
  doc += "  service name=IGlossixServiceservice\n";
  // The single port comes from the case, so each address rule is checked in the whole document.
  doc += "    port name=" + portName + " binding=tns:IGlossixServicebinding\n";
  doc += "      soap:address location=" + address + "\n";
  size_t at;
  while ((at = doc.find("TNS")) != std::string::npos) doc.replace(at, 3, kTargetNamespace);
  return doc;
}

// name becomes the test's name suffix through the lambda below. env overrides Get's base
// variables. portName and address are the expected port element and its location.
struct AddressCase {
  const char* name;
  const char* pathInfo;
  CgiEnv env;
  const char* portName;
  const char* address;
};

class GlossixDocumentTest : public testing::TestWithParam<AddressCase> {};

TEST_P(GlossixDocumentTest, MatchesTheDocumentForTheRequest) {
  const AddressCase& c = GetParam();
  CgiResult r = Get(c.pathInfo, c.env);
  // ASSERT stops here, so a run that failed is not parsed and compared as if it were a document.
  ASSERT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.Status(), "200 OK");
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  const std::string body = r.Body();
  // rfind with position 0 is a prefix test: the declaration must be the very first bytes of the
  // body.
  EXPECT_EQ(body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << body.substr(0, 80);
  // Structure drops whitespace, so this checks that types sits on its own line indented by two
  // blanks.
  EXPECT_NE(body.find("\n  <types>"), std::string::npos) << "the document is indented";
  EXPECT_EQ(Structure(body), ExpectedGlossixDocument(c.portName, c.address));
}

// Port 443 gives https with no port, port 80 gives http with no port, and other ports are
// appended. An HTTP_HOST that already carries ":8080" is not given the port a second time. For a
// lower-case path, the definitions keep the registered names while the port name and address
// follow the path's spelling.
INSTANTIATE_TEST_SUITE_P(
    Addresses, GlossixDocumentTest,
    testing::Values(
        AddressCase{"Port8080", "/wsdl/IGlossixService", {}, "IGlossixServicePort",
                    "http://127.0.0.1:8080/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
        AddressCase{"Port443", "/wsdl/IGlossixService", {{"SERVER_PORT", "443"}, {"HTTP_HOST", "dict.example.org"}},
                    "IGlossixServicePort", "https://dict.example.org/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
        AddressCase{"Port80TrailingSlash", "/wsdl/IGlossixService/",
                    {{"SERVER_PORT", "80"}, {"HTTP_HOST", "dict.example.org"}}, "IGlossixServicePort",
                    "http://dict.example.org/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
        AddressCase{"HostWithPort", "/wsdl/IGlossixService", {{"HTTP_HOST", "127.0.0.1:8080"}},
                    "IGlossixServicePort", "http://127.0.0.1:8080/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
        // Without SERVER_PORT the address carries no port rather than ":-1".
        AddressCase{"NoServerPort", "/wsdl/IGlossixService", {{"SERVER_PORT", ""}}, "IGlossixServicePort",
                    "http://127.0.0.1/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
        // The registered names everywhere; the port as the path wrote the name.
        AddressCase{"LowerCaseName", "/wsdl/iglossixservice", {}, "iglossixservicePort",
                    "http://127.0.0.1:8080/cgi-bin/glossixServer.cgi/soap/iglossixservice"}),
    [](const auto& info) { return std::string(info.param.name); });

// This interface has its own schema namespace. Its soapAction is that namespace plus
// "-IWSDLPublish" for all four operations, with no "#operation" suffix.
TEST(WSDLPublishDocumentTest, FollowsTheSameRulesForThePublishersOwnInterface) {
  CgiResult r = Get("/wsdl/IWSDLPublish");
  // If the answer is not the XML document, parsing the body would only add noise, so the test
  // stops here.
  ASSERT_EQ(r.Header("Content-Type"), "text/xml");
  const std::string ns = "http://glossix.example.com/namespaces/Types";
  std::string expected =
      "definitions xmlns=http://schemas.xmlsoap.org/wsdl/ xmlns:xs=http://www.w3.org/2001/XMLSchema "
      "name=IWSDLPublishservice targetNamespace=" + std::string(kTargetNamespace) + " xmlns:tns=" + kTargetNamespace +
      " xmlns:soap=http://schemas.xmlsoap.org/wsdl/soap/ xmlns:soapenc=http://schemas.xmlsoap.org/soap/encoding/ "
      "xmlns:mime=http://schemas.xmlsoap.org/wsdl/mime/ xmlns:ns1=" + ns + "\n"
      "  types\n"
      "    xs:schema targetNamespace=" + ns + " xmlns=" + ns + "\n"
      "      xs:complexType name=TWideStringDynArray\n"
      "        xs:complexContent\n"
      "          xs:restriction base=soapenc:Array\n"
      "            xs:sequence\n"
      "            xs:attribute ref=soapenc:arrayType n1:arrayType=xs:string[] "
      "xmlns:n1=http://schemas.xmlsoap.org/wsdl/\n"
      "  message name=GetPortTypeList0Request\n"
      "  message name=GetPortTypeList0Response\n"
      "    part name=return type=ns1:TWideStringDynArray\n"
      "  message name=GetWSDLForPortType1Request\n"
      "    part name=PortType type=xs:string\n"
      "  message name=GetWSDLForPortType1Response\n"
      "    part name=return type=xs:string\n"
      "  message name=GetTypeSystemsList2Request\n"
      "  message name=GetTypeSystemsList2Response\n"
      "    part name=return type=ns1:TWideStringDynArray\n"
      "  message name=GetXSDForTypeSystem3Request\n"
      "    part name=TypeSystem type=xs:string\n"
      "  message name=GetXSDForTypeSystem3Response\n"
      "    part name=return type=xs:string\n"
      "  portType name=IWSDLPublish\n";
  const char* ops[] = {"GetPortTypeList", "GetWSDLForPortType", "GetTypeSystemsList", "GetXSDForTypeSystem"};
  // The messages are numbered 0 to 3 by their position in ops, as for the dictionary.
  for (int k = 0; k < 4; ++k)
    expected += std::string("    operation name=") + ops[k] + "\n      input message=tns:" + ops[k] +
                std::to_string(k) + "Request\n      output message=tns:" + ops[k] + std::to_string(k) + "Response\n";
  expected +=
      "  binding name=IWSDLPublishbinding type=tns:IWSDLPublish\n"
      "    soap:binding style=rpc transport=http://schemas.xmlsoap.org/soap/http\n";
  const std::string body =
      " use=encoded encodingStyle=http://schemas.xmlsoap.org/soap/encoding/ namespace=" + ns + "\n";
  for (const char* op : ops)
    expected += std::string("    operation name=") + op + "\n      soap:operation soapAction=" + ns +
                "-IWSDLPublish style=rpc\n      input\n        soap:body" + body + "      output\n        soap:body" +
                body;
  expected +=
      "  service name=IWSDLPublishservice\n"
      "    port name=IWSDLPublishPort binding=tns:IWSDLPublishbinding\n"
      "      soap:address location=http://127.0.0.1:8080/cgi-bin/glossixServer.cgi/soap/IWSDLPublish\n";
  EXPECT_EQ(Structure(r.Body()), expected);
}

using PortList = std::vector<std::pair<std::string, std::string>>;

// A copy of the program in a folder of its own, so that a port-address file
// next to it affects no other test.
class PortAddressFileTest : public testing::Test {
 protected:
  // The folder name carries the process id, so test processes running at the same time use
  // separate copies. overwrite_existing keeps copy_file from failing when a copy is already at
  // that path.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("glossix-wsdl-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    binary_ = (dir_ / "glossixServer.cgi").string();
    std::filesystem::copy_file(GLOSSIX_SERVER_BIN, binary_, std::filesystem::copy_options::overwrite_existing);
  }
  // remove_all also deletes any ini file written next to the copy.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void WriteIni(const std::string& text) {
    // The file sits next to the copied program and is named after the program plus _WSDLADMIN.INI.
    // Binary mode writes the "\r\n" line ends exactly as given.
    std::ofstream((dir_ / "glossixServer_WSDLADMIN.INI").string(), std::ios::binary) << text;
  }

  // Returns the (name, location) pair of each port in each service element, in document order. The
  // location is read from the port's first element child, and a missing attribute gives "".
  PortList Ports(const std::string& pathInfo) {
    CgiResult r = Get(pathInfo, {}, binary_);
    xml::XmlDocument doc = xml::XmlDocument::Parse(r.Body());
    PortList ports;
    for (const xml::XmlNode& top : doc.DocumentElement().ElementChildren()) {
      if (top.LocalName() != "service") continue;
      for (const xml::XmlNode& port : top.ElementChildren())
        ports.emplace_back(port.Attribute("name").value_or(""),
                           port.FirstElementChild().Attribute("location").value_or(""));
    }
    return ports;
  }

  std::filesystem::path dir_;
  std::string binary_;
};

TEST_F(PortAddressFileTest, TheFilesSectionReplacesTheDefaultPort) {
  // The file holds a comment line, an unrelated section, blanks around "=" and CRLF line ends. The
  // expected ports show that the matching section replaces the default port, keeps the file's
  // order, and trims the blanks around "Primary".
  WriteIni(
      "; ports of the dictionary\r\n"
      "[Other]\r\nOtherPort=http://other.example/soap\r\n"
      "[IGlossixService]\r\n"
      "Primary = http://a.example/cgi-bin/glossixServer.cgi/soap/IGlossixService\r\n"
      "Backup=http://b.example:8000/soap/IGlossixService\r\n");
  EXPECT_EQ(Ports("/wsdl/IGlossixService"),
            (PortList{{"Primary", "http://a.example/cgi-bin/glossixServer.cgi/soap/IGlossixService"},
                   {"Backup", "http://b.example:8000/soap/IGlossixService"}}));
  // A port type without a section keeps its default port.
  EXPECT_EQ(Ports("/wsdl/IWSDLPublish"),
            (PortList{{"IWSDLPublishPort", "http://127.0.0.1:8080/cgi-bin/glossixServer.cgi/soap/IWSDLPublish"}}));
}

TEST_F(PortAddressFileTest, WithoutTheFileTheDefaultPortApplies) {
  // With no ini next to the copy, the single default port named after the port type applies.
  EXPECT_EQ(Ports("/wsdl/IGlossixService"),
            (PortList{{"IGlossixServicePort", "http://127.0.0.1:8080/cgi-bin/glossixServer.cgi/soap/IGlossixService"}}));
}

// The program's name is its file name without the extension, wherever it lives.
TEST_F(PortAddressFileTest, TheProgramNameDropsTheFilesExtension) {
  // The copy's file is glossixServer.cgi, and the listing's title shows it without ".cgi".
  CgiResult r = Get("/wsdl", {}, binary_);
  EXPECT_NE(r.Body().find("<title>glossixServer</title>"), std::string::npos) << r.Body().substr(0, 200);
}

}  // namespace
}  // namespace glossix
