/*
 * Decides which record and array types a WSDL or schema document must define, and writes them as
 * xs:complexType elements. CollectSchemaTypes walks every type reached from a list of roots, using
 * a Collector that remembers each type it has visited. SchemaWriter takes the collected list and
 * hands out namespace prefixes, which are declared on the document root and cached per namespace.
 * It then qualifies field and element types, using xs names for schema scalars and xs:anyType for
 * anything else. Because prefixes live on the root, each document needs its own writer.
 */
#include "server/wsdl/SchemaTypes.h"

#include <algorithm>
#include <set>

#include "contract/CodePage.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"
#include "server/wsdl/WsdlNamespaces.h"

namespace glossix::web {

namespace {

// A depth-first walk that collects each definable type once.
class Collector {
 public:
  void Visit(const TypeInfo* type) {
    // The type is marked as seen before its children are walked, so a record whose field refers
    // back to itself ends the recursion.
    if (type == nullptr || !seen_.insert(type).second) return;
    // Scalars and other kinds are marked as seen but are neither collected nor walked.
    if (type->kind != TypeKind::Record && type->kind != TypeKind::Array) return;
    auto name = RemTypeRegistry().XmlNameOf(*type);
    // A record or array with no registered name, an empty namespace or an XML Schema namespace is
    // not collected, but it is still walked so that its nested types get defined.
    if (name && !name->first.empty() && !IsXmlSchemaNamespace(name->first))
      types.push_back({type, name->first, name->second});
    if (type->kind == TypeKind::Array) {
      Visit(type->elementType);
      return;
    }
    for (const FieldInfo& field : type->fields) Visit(field.type);
    // Registered subclasses of a used record class are walked as well, so their definitions appear
    // in the document too.
    for (const TypeEntry& e : RemTypeRegistry().Entries())
      if (e.type != type && e.type->kind == TypeKind::Record && InheritsFrom(e.type, type)) Visit(e.type);
  }

  std::vector<SchemaType> types;

 private:
  std::set<const TypeInfo*> seen_;
};

}  // namespace

bool IsXmlSchemaNamespace(std::string_view ns) {
  return ns == "http://www.w3.org/1999/XMLSchema" || ns == "http://www.w3.org/2000/10/XMLSchema" ||
         ns == kXsdNamespace;
}

// Roots are visited in order, so each type's position in the result is the point where the walk
// first reached it; a null root is skipped.
std::vector<SchemaType> CollectSchemaTypes(const std::vector<const TypeInfo*>& roots) {
  Collector collector;
  for (const TypeInfo* t : roots) collector.Visit(t);
  return std::move(collector.types);
}

// For each operation the parameter types come before the result; a null result is pushed too, and
// the walk skips it.
std::vector<const TypeInfo*> InterfaceTypeRoots(const InterfaceInfo& intf) {
  std::vector<const TypeInfo*> roots;
  for (const MethodInfo& m : intf.methods) {
    for (const ParamInfo& p : m.params) roots.push_back(p.type);
    roots.push_back(m.result);
  }
  return roots;
}

SchemaWriter::SchemaWriter(xml::XmlNode root, std::vector<SchemaType> types)
    : root_(root), types_(std::move(types)) {}

// A linear search keeps the order of first appearance, which a sorted set would lose.
std::vector<std::string> SchemaWriter::Namespaces() const {
  std::vector<std::string> out;
  for (const SchemaType& t : types_)
    if (std::find(out.begin(), out.end(), t.namespaceURI) == out.end()) out.push_back(t.namespaceURI);
  return out;
}

// The cache is keyed by the 8-bit namespace, while the root is searched and declared with its
// UTF-8 form.
std::string SchemaWriter::PrefixFor(const std::string& namespaceURI) {
  if (auto it = prefixes_.find(namespaceURI); it != prefixes_.end()) return it->second;
  const std::string uri = AnsiToUtf8(namespaceURI);
  std::string prefix;
  // A prefix already declared on the root for this URI is reused; an empty prefix does not count,
  // because a qualified name needs one.
  if (auto declared = root_.FindPrefix(uri); declared && !declared->empty()) {
    prefix = *declared;
  } else {
    // Takes the first undeclared ns<k>: when ns1 and ns2 are taken, k reaches 3 and ns3 is
    // declared for the URI.
    for (int k = 1; prefix.empty(); ++k)
      if (!root_.IsPrefixDeclared("ns" + std::to_string(k))) prefix = "ns" + std::to_string(k);
    root_.DeclareNamespace(prefix, uri);
  }
  prefixes_[namespaceURI] = prefix;
  return prefix;
}

// Collected types are checked before the registry, so a registered type outside the collection
// becomes xs:anyType unless its namespace is an XML Schema one.
std::string SchemaWriter::QualifiedTypeName(const TypeInfo* type) {
  if (type == nullptr) return "xs:anyType";
  for (const SchemaType& t : types_)
    if (t.type == type) return PrefixFor(t.namespaceURI) + ":" + AnsiToUtf8(t.xmlName);
  auto name = RemTypeRegistry().XmlNameOf(*type);
  // Every XML Schema version is written with the xs prefix, which the root declares for the 2001
  // namespace.
  if (name && IsXmlSchemaNamespace(name->first)) return "xs:" + AnsiToUtf8(name->second);
  return "xs:anyType";
}

void SchemaWriter::AppendDefinition(xml::XmlNode schema, const SchemaType& type) {
  xml::XmlNode complexType = schema.AppendElement("xs:complexType", kXsdNamespace);
  complexType.SetAttribute("name", AnsiToUtf8(type.xmlName));
  if (type.type->kind == TypeKind::Array) {
    // A SOAP-encoded array: a restriction of soapenc:Array whose arrayType
    // names the innermost element type and one "," per further dimension.
    const TypeInfo* element = type.type->elementType;
    std::string commas;
    // Each nested array level adds one comma: an array of arrays of int gives the arrayType
    // "xs:int[,]".
    while (element != nullptr && element->kind == TypeKind::Array) {
      commas += ",";
      element = element->elementType;
    }
    xml::XmlNode restriction = complexType.AppendElement("xs:complexContent", kXsdNamespace)
                                   .AppendElement("xs:restriction", kXsdNamespace);
    restriction.SetAttribute("base", "soapenc:Array");
    restriction.AppendElement("xs:sequence", kXsdNamespace);
    xml::XmlNode attribute = restriction.AppendElement("xs:attribute", kXsdNamespace);
    attribute.SetAttribute("ref", "soapenc:arrayType");
    // The arrayType attribute comes before its prefix's declaration, so it is
    // set by its written name and the declaration follows it.
    attribute.SetAttribute("n1:arrayType", QualifiedTypeName(element) + "[" + commas + "]");
    attribute.DeclareNamespace("n1", kWsdlNamespace);
    return;
  }
  // A record class: one element per field, its base class's fields first.
  std::vector<const TypeInfo*> chain;
  // Inserting each parent at the front orders the chain from the root class down, for example
  // TBase then TDerived, so inherited fields come first.
  for (const TypeInfo* t = type.type; t != nullptr; t = t->parent) chain.insert(chain.begin(), t);
  xml::XmlNode sequence = complexType.AppendElement("xs:sequence", kXsdNamespace);
  for (const TypeInfo* t : chain) {
    for (const FieldInfo& field : t->fields) {
      xml::XmlNode element = sequence.AppendElement("xs:element", kXsdNamespace);
      element.SetAttribute("name", AnsiToUtf8(field.name));
      element.SetAttribute("type", QualifiedTypeName(field.type));
    }
  }
}

}  // namespace glossix::web
