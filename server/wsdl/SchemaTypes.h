// The XML Schema side of the publisher's documents: which types a WSDL
// document or schema defines (records and arrays with a namespace of their
// own, in first-use order), their qualified names, and their definitions as
// xs:complexType elements. Type names and namespaces come from the type
// registry, which registers missing types on the way.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "contract/Rtti.h"
#include "contract/xml/XmlDocument.h"

namespace glossix::web {

struct SchemaType {
  const TypeInfo* type = nullptr;
  std::string namespaceURI;  // 8-bit text as registered
  std::string xmlName;
};

// True for the 1999, 2000/10 and 2001 XML Schema namespaces.
bool IsXmlSchemaNamespace(std::string_view namespaceURI);

// The types to define for `roots`, walked in order: a record class or dynamic
// array whose registered namespace is neither empty nor an XML Schema
// namespace is collected at its first use; after a record its field types and
// its registered descendant classes are walked, after an array its element type.
std::vector<SchemaType> CollectSchemaTypes(const std::vector<const TypeInfo*>& roots);
// The roots of an interface: every operation's parameter types, then its result.
std::vector<const TypeInfo*> InterfaceTypeRoots(const InterfaceInfo& intf);

// Writes the schema parts of one document: hands out the prefixes of the
// collected types' namespaces (declared on `root`) and writes definitions.
class SchemaWriter {
 public:
  // `root` carries the prefix declarations; it must already declare `xs` for
  // the 2001 XML Schema namespace and `soapenc` for the SOAP encoding one.
  SchemaWriter(xml::XmlNode root, std::vector<SchemaType> types);

  const std::vector<SchemaType>& Types() const { return types_; }
  // The namespaces of the collected types, each once, in order of first appearance.
  std::vector<std::string> Namespaces() const;
  // The prefix declared on the root for `namespaceURI`; a free "ns<k>" (k from 1)
  // is declared first when there is none.
  std::string PrefixFor(const std::string& namespaceURI);
  // "xs:int" for a scalar, "ns1:TGroup" for a collected type, "xs:anyType" else.
  std::string QualifiedTypeName(const TypeInfo* type);
  // Appends the xs:complexType of `type` to `schema`.
  void AppendDefinition(xml::XmlNode schema, const SchemaType& type);

 private:
  xml::XmlNode root_;
  std::vector<SchemaType> types_;
  std::map<std::string, std::string> prefixes_;
};

}  // namespace glossix::web
