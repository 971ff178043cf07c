#include "SoapWriter.h"

#include "../CodePage.h"
#include "../Errors.h"
#include "../RemotableTypeRegistry.h"
#include "../Scalars.h"

namespace glossix::soap {

SoapWriter::SoapWriter(const TSOAPConvertOptions& options, const std::string& encoding)
    : options_(options), doc_(encoding) {
  envelope_ = doc_.CreateDocumentElement("SOAP-ENV:Envelope", kSoapEnvNamespace);
  envelope_.DeclareNamespace("SOAP-ENV", kSoapEnvNamespace);
  envelope_.DeclareNamespace("xsd", kXsdNamespace);
  envelope_.DeclareNamespace("xsi", kXsiNamespace);
  envelope_.DeclareNamespace("SOAP-ENC", kSoapEncNamespace);
  root_ = envelope_;
}

xml::XmlNode SoapWriter::AddBody() { return envelope_.AppendElement("SOAP-ENV:Body", kSoapEnvNamespace); }

std::string SoapWriter::GeneratePrefix(xml::XmlNode scope) {
  for (;;) {
    std::string prefix = "NS" + std::to_string(nextPrefix_++);
    if (!scope.IsPrefixDeclared(prefix)) return prefix;
  }
}

xml::XmlNode SoapWriter::AddElementWithGeneratedPrefix(xml::XmlNode parent, const std::string& localName,
                                                       const std::string& namespaceURI) {
  std::optional<std::string> prefix = parent.FindPrefix(namespaceURI);
  if (!prefix) prefix = GeneratePrefix(parent);
  std::string qname = prefix->empty() ? localName : *prefix + ":" + localName;
  return parent.AppendElement(qname, namespaceURI);
}

std::string SoapWriter::PrefixFor(const std::string& namespaceURI, xml::XmlNode scope, xml::XmlNode declareOn) {
  if (std::optional<std::string> found = scope.FindPrefix(namespaceURI)) return *found;
  std::string prefix = GeneratePrefix(scope);
  declareOn.DeclareNamespace(prefix, namespaceURI);
  return prefix;
}

const std::pair<std::string, std::string>& SoapWriter::XmlNameOf(const TypeInfo& type) {
  auto it = xmlNames_.find(&type);
  if (it != xmlNames_.end()) return it->second;
  auto name = RemTypeRegistry().XmlNameOf(type);
  if (!name) name = std::pair<std::string, std::string>{"", type.name};
  return xmlNames_.emplace(&type, *name).first->second;
}

const std::string& SoapWriter::QualifiedTypeName(const TypeInfo& type) {
  auto cached = qualifiedTypeNames_.find(&type);
  if (cached != qualifiedTypeNames_.end()) return cached->second;
  const auto& [ns, name] = XmlNameOf(type);
  std::string qualified = name;
  if (!ns.empty()) {
    auto it = typePrefixes_.find(ns);
    if (it == typePrefixes_.end()) it = typePrefixes_.emplace(ns, PrefixFor(ns, root_, root_)).first;
    if (!it->second.empty()) qualified = it->second + ":" + name;
  }
  return qualifiedTypeNames_.emplace(&type, std::move(qualified)).first->second;
}

void SoapWriter::SetXsiType(xml::XmlNode element, const std::string& typeName) {
  element.SetAttributeNS(kXsiNamespace, xsiTypeName_, typeName);
}

void SoapWriter::WriteValue(xml::XmlNode parent, const std::string& name, const TypeInfo& type, const Value& value) {
  switch (type.kind) {
    case TypeKind::Record: {
      const RecordPtr* record = std::get_if<RecordPtr>(&value);
      WriteRecord(parent, name, record ? *record : RecordPtr());
      return;
    }
    case TypeKind::Array: {
      static const ValueArray kNone;
      const ValueArray* items = std::get_if<ValueArray>(&value);
      WriteArray(parent, name, type, items ? *items : kNone);
      return;
    }
    default:
      WriteScalar(parent, name, type, value);
  }
}

void SoapWriter::WriteScalar(xml::XmlNode parent, const std::string& name, const TypeInfo& type, const Value& value) {
  xml::XmlNode element = parent.AppendElement(name);
  SetXsiType(element, QualifiedTypeName(type));
  switch (type.kind) {
    case TypeKind::Integer:
      if (const auto* i = std::get_if<int32_t>(&value)) element.SetText(std::to_string(*i));
      else element.SetText("0");
      break;
    case TypeKind::Boolean: {
      const auto* b = std::get_if<bool>(&value);
      element.SetText(b && *b ? "true" : "false");
      break;
    }
    case TypeKind::String:
      if (const auto* s = std::get_if<std::string>(&value)) element.SetText(AnsiToUtf8(*s));
      break;
    case TypeKind::WideString:
      if (const auto* w = std::get_if<std::u16string>(&value)) element.SetText(WideToUtf8(*w));
      break;
    default:
      break;
  }
}

void SoapWriter::WriteRecord(xml::XmlNode parent, const std::string& name, const RecordPtr& record) {
  if (!record) {
    parent.AppendElement(name).SetAttributeNS(kXsiNamespace, xsiPrefix_ + ":nil", "true");
    return;
  }
  const TypeInfo& cls = record->ClassType();
  if (cls.kind != TypeKind::Record)
    throw ESOAPDomConvertError("Conversion from class " + cls.name +
                               " to SOAP is not supported - SOAP classes must derive from TRemotable");
  if (!options_.Has(soSendMultiRefObj)) {
    WriteRecordInline(parent, name, *record);
    return;
  }
  auto known = multiRefs_.find(record.get());
  std::string ref;
  if (known != multiRefs_.end()) {
    ref = known->second;
  } else {
    ref = std::to_string(nextRef_++);
    const std::string& typeName = QualifiedTypeName(cls);
    const std::string& ns = XmlNameOf(cls).first;
    // The element takes the namespace its prefix is declared for on the root.
    size_t colon = typeName.find(':');
    std::string declared = colon == std::string::npos ? ns : root_.LookupNamespace(typeName.substr(0, colon)).value_or(ns);
    xml::XmlNode multiRef = root_.AppendElement(typeName, declared);
    multiRef.SetAttribute("id", ref);
    SetXsiType(multiRef, typeName);
    multiRefs_.emplace(record.get(), ref);
    WriteFields(multiRef, *record);
  }
  parent.AppendElement(name).SetAttribute("href", "#" + ref);
}

void SoapWriter::WriteRecordInline(xml::XmlNode parent, const std::string& name, const TRemotable& record) {
  if (!inlineInProgress_.insert(&record).second)
    throw ESOAPDomConvertError(
        "Must enable multiref output for objects when serializing a graph of objects - (" +
        record.ClassType().name + ")");
  xml::XmlNode element = parent.AppendElement(name);
  SetXsiType(element, QualifiedTypeName(record.ClassType()));
  WriteFields(element, record);
  inlineInProgress_.erase(&record);
}

void SoapWriter::WriteFields(xml::XmlNode element, const TRemotable& record) {
  for (const FieldInfo& field : record.ClassType().fields)
    WriteValue(element, field.name, *field.type, field.get(record));
}

void SoapWriter::WriteArray(xml::XmlNode parent, const std::string& name, const TypeInfo& type,
                            const ValueArray& items) {
  xml::XmlNode element = parent.AppendElement(name);
  SetXsiType(element, encPrefix_ + ":Array");
  const TypeInfo& itemType = type.elementType ? *type.elementType : TypeString();
  element.SetAttributeNS(kSoapEncNamespace, encPrefix_ + ":arrayType",
                         QualifiedTypeName(itemType) + "[" + std::to_string(items.size()) + "]");
  for (const Value& item : items) WriteValue(element, "item", itemType, item);
}

}  // namespace glossix::soap
