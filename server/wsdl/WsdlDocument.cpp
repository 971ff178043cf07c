/*
 * Builds WSDL 1.1 text for one registered interface, and standalone XML Schema text for one
 * namespace of registered types. BuildWsdlDocument writes in a fixed order: namespace declarations
 * on definitions, then a SchemaWriter over every type reachable from the interface, then types,
 * messages, port type, binding and service. Each later section refers to earlier ones by name.
 * BuildSchemaDocument drives the same SchemaWriter over the registered record and array types of a
 * single namespace. Registry and port text is converted from 8-bit host text to UTF-8 before it
 * reaches the XML.
 */
#include "server/wsdl/WsdlDocument.h"

#include "contract/CodePage.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"
#include "server/wsdl/SchemaTypes.h"
#include "server/wsdl/WsdlNamespaces.h"

namespace glossix::web {

namespace {

// soap:body of a binding's input or output.
void AppendSoapBody(xml::XmlNode parent, const std::string& namespaceURI) {
  xml::XmlNode body = parent.AppendElement("soap:body", kWsdlSoapNamespace);
  body.SetAttribute("use", "encoded");
  body.SetAttribute("encodingStyle", kSoapEncNamespace);
  // The body namespace is whatever the caller passes; BuildWsdlDocument passes the entry's
  // namespaceURI, which need not equal the document's targetNamespace.
  body.SetAttribute("namespace", namespaceURI);
}

}  // namespace

std::string BuildWsdlDocument(const InterfaceEntry& entry, const std::string& targetNamespace,
                              const std::vector<PortAddress>& ports) {
  // entry.info is dereferenced unchecked, so callers must pass an entry whose info points at a
  // valid InterfaceInfo.
  const InterfaceInfo& intf = *entry.info;
  const std::string name = AnsiToUtf8(intf.name);
  const std::string tns = AnsiToUtf8(targetNamespace);
  // References to the document's own components; without a target namespace
  // they have no namespace and so no prefix.
  const std::string own = tns.empty() ? "" : "tns:";

  xml::XmlDocument doc("utf-8");
  xml::XmlNode definitions = doc.CreateDocumentElement("definitions", kWsdlNamespace);
  definitions.DeclareNamespace("xs", kXsdNamespace);
  definitions.SetAttribute("name", name + "service");
  if (!tns.empty()) {
    definitions.SetAttribute("targetNamespace", tns);
    definitions.DeclareNamespace("tns", tns);
  }
  definitions.DeclareNamespace("soap", kWsdlSoapNamespace);
  definitions.DeclareNamespace("soapenc", kSoapEncNamespace);
  definitions.DeclareNamespace("mime", kWsdlMimeNamespace);

  // PrefixFor's result is discarded below; it is asked once per type namespace before any
  // definition or part is written, ahead of every QualifiedTypeName call.
  SchemaWriter schema(definitions, CollectSchemaTypes(InterfaceTypeRoots(intf)));
  const std::vector<std::string> typeNamespaces = schema.Namespaces();
  for (const std::string& ns : typeNamespaces) schema.PrefixFor(ns);

  // An interface whose parameters and results yield no schema types gets no types element at all.
  if (!schema.Types().empty()) {
    xml::XmlNode types = definitions.AppendElement("types", kWsdlNamespace);
    for (const std::string& ns : typeNamespaces) {
      // One xs:schema per type namespace; its default namespace is its own target, and only the
      // types of that namespace are appended to it.
      xml::XmlNode xsSchema = types.AppendElement("xs:schema", kXsdNamespace);
      xsSchema.SetAttribute("targetNamespace", AnsiToUtf8(ns));
      xsSchema.DeclareNamespace("", AnsiToUtf8(ns));
      for (const SchemaType& t : schema.Types())
        if (t.namespaceURI == ns) schema.AppendDefinition(xsSchema, t);
    }
  }

  // Message names carry the operation's position: "addGroup0Request".
  auto messageName = [&](size_t k, const char* suffix) {
    // Appending the index k keeps message names distinct even when two methods share a name; the
    // port type loop rebuilds the same names from the same k.
    return AnsiToUtf8(intf.methods[k].name) + std::to_string(k) + suffix;
  };
  for (size_t k = 0; k < intf.methods.size(); ++k) {
    const MethodInfo& m = intf.methods[k];
    xml::XmlNode request = definitions.AppendElement("message", kWsdlNamespace);
    request.SetAttribute("name", messageName(k, "Request"));
    for (const ParamInfo& p : m.params) {
      xml::XmlNode part = request.AppendElement("part", kWsdlNamespace);
      part.SetAttribute("name", AnsiToUtf8(p.name));
      part.SetAttribute("type", schema.QualifiedTypeName(p.type));
    }
    xml::XmlNode response = definitions.AppendElement("message", kWsdlNamespace);
    response.SetAttribute("name", messageName(k, "Response"));
    // A method without a result still gets a Response message, just with no part.
    if (m.result != nullptr) {
      xml::XmlNode part = response.AppendElement("part", kWsdlNamespace);
      part.SetAttribute("name", "return");
      part.SetAttribute("type", schema.QualifiedTypeName(m.result));
    }
  }

  xml::XmlNode portType = definitions.AppendElement("portType", kWsdlNamespace);
  portType.SetAttribute("name", name);
  for (size_t k = 0; k < intf.methods.size(); ++k) {
    xml::XmlNode operation = portType.AppendElement("operation", kWsdlNamespace);
    operation.SetAttribute("name", AnsiToUtf8(intf.methods[k].name));
    // With targetNamespace "urn:x", operation 0 named addGroup gets input "tns:addGroup0Request";
    // with an empty one it gets "addGroup0Request".
    operation.AppendElement("input", kWsdlNamespace).SetAttribute("message", own + messageName(k, "Request"));
    operation.AppendElement("output", kWsdlNamespace).SetAttribute("message", own + messageName(k, "Response"));
  }

  xml::XmlNode binding = definitions.AppendElement("binding", kWsdlNamespace);
  binding.SetAttribute("name", name + "binding");
  binding.SetAttribute("type", own + name);
  xml::XmlNode soapBinding = binding.AppendElement("soap:binding", kWsdlSoapNamespace);
  soapBinding.SetAttribute("style", "rpc");
  soapBinding.SetAttribute("transport", kSoapHttpTransport);
  // Every operation's input and output bodies share this one namespace, taken from the registry
  // entry rather than from targetNamespace.
  const std::string bodyNamespace = AnsiToUtf8(entry.namespaceURI);
  for (const MethodInfo& m : intf.methods) {
    xml::XmlNode operation = binding.AppendElement("operation", kWsdlNamespace);
    operation.SetAttribute("name", AnsiToUtf8(m.name));
    xml::XmlNode soapOperation = operation.AppendElement("soap:operation", kWsdlSoapNamespace);
    // The SOAP action is looked up per method name in the invokable registry, then converted like
    // every other registry text.
    soapOperation.SetAttribute("soapAction", AnsiToUtf8(InvRegistry().GetActionURIOfInfo(intf, m.name)));
    soapOperation.SetAttribute("style", "rpc");
    // input and output name no message here: strict WSDL readers refuse the attribute.
    AppendSoapBody(operation.AppendElement("input", kWsdlNamespace), bodyNamespace);
    AppendSoapBody(operation.AppendElement("output", kWsdlNamespace), bodyNamespace);
  }

  xml::XmlNode service = definitions.AppendElement("service", kWsdlNamespace);
  service.SetAttribute("name", name + "service");
  // Each port points at the single binding; an empty ports vector leaves a service element with no
  // ports.
  for (const PortAddress& p : ports) {
    xml::XmlNode port = service.AppendElement("port", kWsdlNamespace);
    port.SetAttribute("name", AnsiToUtf8(p.name));
    port.SetAttribute("binding", own + name + "binding");
    port.AppendElement("soap:address", kWsdlSoapNamespace).SetAttribute("location", AnsiToUtf8(p.address));
  }

  return doc.Serialize({.indent = true});
}

std::string BuildSchemaDocument(const std::string& namespaceURI) {
  std::vector<const TypeInfo*> roots;
  // Only non-scalar record or array entries whose namespace equals the argument byte for byte
  // become roots; the comparison happens before any UTF-8 conversion.
  for (const TypeEntry& e : RemTypeRegistry().Entries())
    if (!e.isScalar && e.namespaceURI == namespaceURI &&
        (e.type->kind == TypeKind::Record || e.type->kind == TypeKind::Array))
      roots.push_back(e.type);
  // No matching type yields "", which callers can tell apart from any serialized document.
  if (roots.empty()) return "";

  xml::XmlDocument doc("utf-8");
  xml::XmlNode root = doc.CreateDocumentElement("xs:schema", kXsdNamespace);
  root.SetAttribute("targetNamespace", AnsiToUtf8(namespaceURI));
  root.DeclareNamespace("soapenc", kSoapEncNamespace);
  // CollectSchemaTypes may pull in types from other namespaces; their prefixes are assigned, but
  // only definitions in namespaceURI are written into this schema.
  SchemaWriter schema(root, CollectSchemaTypes(roots));
  for (const std::string& ns : schema.Namespaces()) schema.PrefixFor(ns);
  for (const SchemaType& t : schema.Types())
    if (t.namespaceURI == namespaceURI) schema.AppendDefinition(root, t);
  return doc.Serialize({.indent = true});
}

}  // namespace glossix::web
