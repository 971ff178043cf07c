/*
 * Walks a parsed WSDL 1.1 tree from definitions to service, port and soap:address for the
 * endpoint, then to the binding that the port names for each operation's soapAction. Elements are
 * matched by local name and namespace URI, so any prefix works. Only direct children are searched,
 * and the first match wins.
 */
#include "client/proxy/WsdlPortReader.h"

#include "contract/Errors.h"
#include "contract/xml/XmlDocument.h"

namespace glossix::client {

namespace {

constexpr std::string_view kWsdlNamespace = "http://schemas.xmlsoap.org/wsdl/";
constexpr std::string_view kWsdlSoapNamespace = "http://schemas.xmlsoap.org/wsdl/soap/";

// The first element child of `parent` named `localName` in `ns` whose "name"
// attribute is `name` (any name when `name` is null).
xml::XmlNode FindChild(xml::XmlNode parent, std::string_view ns, std::string_view localName,
                       const std::string* name = nullptr) {
  for (xml::XmlNode child = parent.FirstElementChild(); child; child = child.NextElementSibling()) {
    if (child.LocalName() != localName || child.NamespaceURI() != ns) continue;
    if (name == nullptr || child.Attribute("name") == *name) return child;
  }
  return {};
}

// "tns:IGlossixServicebinding" -> "IGlossixServicebinding".
std::string LocalPart(const std::string& qname) {
  // Splits at the first colon; a name without one is returned whole.
  size_t colon = qname.find(':');
  return colon == std::string::npos ? qname : qname.substr(colon + 1);
}

// A binding that is not found gives an empty map, not an error. An operation without a name, or
// without a soap:operation soapAction, is skipped, and a repeated operation name keeps the later
// action.
std::map<std::string, std::string> BindingActions(xml::XmlNode definitions, const std::string& bindingName) {
  std::map<std::string, std::string> actions;
  xml::XmlNode binding = FindChild(definitions, kWsdlNamespace, "binding", &bindingName);
  if (!binding) return actions;
  for (xml::XmlNode op = binding.FirstElementChild(); op; op = op.NextElementSibling()) {
    if (op.LocalName() != "operation" || op.NamespaceURI() != kWsdlNamespace) continue;
    auto name = op.Attribute("name");
    xml::XmlNode soapOp = FindChild(op, kWsdlSoapNamespace, "operation");
    auto action = soapOp ? soapOp.Attribute("soapAction") : std::nullopt;
    if (name && action) actions[*name] = *action;
  }
  return actions;
}

}  // namespace

TWsdlPort ReadWsdlPort(std::string_view document, const std::string& location, const std::string& service,
                       const std::string& port) {
  // Only EDOMParseError becomes the WSDL message. The optional lets the document be built inside
  // the try and used after it.
  std::optional<xml::XmlDocument> doc;
  try {
    doc.emplace(xml::XmlDocument::Parse(document));
  } catch (const EDOMParseError& e) {
    throw Exception("Invalid WSDL document '" + location + "' - Please verify the location and content!\r\nError: " +
                    e.what());
  }
  TWsdlPort result;
  xml::XmlNode definitions = doc->DocumentElement();
  xml::XmlNode serviceNode = FindChild(definitions, kWsdlNamespace, "service", &service);
  xml::XmlNode portNode = serviceNode ? FindChild(serviceNode, kWsdlNamespace, "port", &port) : xml::XmlNode();
  xml::XmlNode address = portNode ? FindChild(portNode, kWsdlSoapNamespace, "address") : xml::XmlNode();
  // A missing location attribute counts as empty, so it raises the endpoint error too.
  result.address = address ? address.Attribute("location").value_or("") : "";
  if (result.address.empty())
    throw Exception("Unable to retrieve the URL endpoint for Service/Port '" + service + "'/'" + port +
                    "' from WSDL '" + location + "'");
  // portNode exists here because an address was found under it. The binding is looked up by the
  // local part of its qualified name.
  result.soapActions = BindingActions(definitions, LocalPart(portNode.Attribute("binding").value_or("")));
  return result;
}

}  // namespace glossix::client
