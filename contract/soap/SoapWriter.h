// The per-message state of the SOAP writer: the document being built, the
// root element that takes multi-reference elements and type declarations, the
// reference counter and the records written so far. One object per message;
// it owns its document.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "contract/Rtti.h"
#include "contract/soap/OPToSoapDomConvert.h"
#include "contract/xml/XmlDocument.h"

namespace glossix::soap {

class SoapWriter {
 public:
  SoapWriter(const TSOAPConvertOptions& options, const std::string& encoding);
  ~SoapWriter();

  // The envelope with its four declarations; returns it.
  xml::XmlNode Envelope() const { return envelope_; }
  // Appends SOAP-ENV:Body to the envelope.
  xml::XmlNode AddBody();
  // Appends an element in `namespaceURI` named `localName` under `parent`,
  // with the prefix in scope or a generated one declared on the element itself.
  xml::XmlNode AddElementWithGeneratedPrefix(xml::XmlNode parent, const std::string& localName,
                                             const std::string& namespaceURI);
  // Selects the element that takes multi-reference elements and type declarations.
  void SetRoot(xml::XmlNode root) {
    root_ = root;
    typePrefixes_.clear();
    qualifiedTypeNames_.clear();
  }

  // Writes `value` of `type` as the element `name` under `parent`. Raises
  // ESOAPDomConvertError for records that cannot be written. The records of
  // an array are read again by Serialize, so they must live until then.
  void WriteValue(xml::XmlNode parent, const std::string& name, const TypeInfo& type, const Value& value);
  // A scalar element with xsi:type and text.
  void WriteScalar(xml::XmlNode parent, const std::string& name, const TypeInfo& type, const Value& value);
  // "prefix:name" of a type, its namespace declared on the root when missing.
  const std::string& QualifiedTypeName(const TypeInfo& type);
  // A prefix for `namespaceURI` in scope of `scope`: the declared one, or a
  // generated one declared on `declareOn` (normally the root).
  std::string PrefixFor(const std::string& namespaceURI, xml::XmlNode scope, xml::XmlNode declareOn);
  // "NS<n>" with the next number whose prefix is not declared in scope of `scope`.
  std::string GeneratePrefix(xml::XmlNode scope);

  std::string XsiPrefix() const { return xsiPrefix_; }
  std::string Serialize() const { return doc_.Serialize(); }

  // On (the default), the entries of an array of records are written as text
  // straight into the document instead of node by node: the same bytes at a
  // fraction of the cost. Off, every array goes node by node.
  void SetDirectRecordArrays(bool on) { directRecordArrays_ = on; }

 private:
  void WriteRecord(xml::XmlNode parent, const std::string& name, const RecordPtr& record);
  void WriteRecordInline(xml::XmlNode parent, const std::string& name, const TRemotable& record);
  void WriteFields(xml::XmlNode element, const TRemotable& record);
  void WriteArray(xml::XmlNode parent, const std::string& name, const TypeInfo& type, const ValueArray& items);
  struct RecordArrayText;
  // Writes the entries of `items` under the array element `element` as the
  // node-by-node writer would: the items as markup under `element`, the new
  // multi-reference elements as markup under the root, their text made when
  // the message is serialized. Returns false, having changed nothing, for an
  // array it does not take (entries other than records of scalar fields, or a
  // scope that would need declarations).
  bool WriteRecordArrayAsText(xml::XmlNode element, const TypeInfo& itemType, const ValueArray& items);
  void SetXsiType(xml::XmlNode element, const std::string& typeName);
  const std::pair<std::string, std::string>& XmlNameOf(const TypeInfo& type);

  TSOAPConvertOptions options_;
  xml::XmlDocument doc_;
  xml::XmlNode envelope_;
  xml::XmlNode root_;
  int nextRef_ = 1;
  int nextPrefix_ = 1;
  std::string xsiPrefix_ = "xsi";
  std::string encPrefix_ = "SOAP-ENC";
  std::unordered_map<const TRemotable*, std::string> multiRefs_;
  std::unordered_set<const TRemotable*> inlineInProgress_;
  std::unordered_map<std::string, std::string> typePrefixes_;  // namespace -> prefix, from the root
  std::unordered_map<const TypeInfo*, std::pair<std::string, std::string>> xmlNames_;
  std::unordered_map<const TypeInfo*, std::string> qualifiedTypeNames_;  // valid while the root stays
  std::string xsiTypeName_ = "xsi:type";
  bool directRecordArrays_ = true;
};

}  // namespace glossix::soap
