// The per-message state of the SOAP reader: the root element from which
// references are searched, an index of `id` attributes per searched level and
// the records already made for reference numbers. One object per message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "contract/Rtti.h"
#include "contract/xml/XmlDocument.h"

namespace glossix::soap {

class SoapReader {
 public:
  explicit SoapReader(xml::XmlNode root) : root_(root) {}

  // Reads the value of `type` from `element`. Raises EConvertError for
  // invalid integer and boolean texts, ESOAPDomConvertError otherwise.
  // `trimInteger`: integers are read from the text with surrounding
  // whitespace removed (parameters and results) or as written (record fields).
  Value ReadValue(xml::XmlNode element, const TypeInfo& type, bool trimInteger = true);

  // Follows the element's `href`: the first element with the matching `id`
  // among the children of the root, then of each of its ancestors. Returns
  // the element found (or `element` itself) and sets `refId` to its `id`.
  xml::XmlNode Resolve(xml::XmlNode element, std::string* refId = nullptr);
  // The attribute nil (or NULL) in the 2001 instance namespace is "1" or "true".
  static bool HasNilAttribute(xml::XmlNode element);
  // Nil in the 2001 instance namespace ("1" or "true"), or no child and no href.
  static bool IsNull(xml::XmlNode element);
  // The single text child's text, else the XML text of all children.
  static std::string TextOf(xml::XmlNode element);
  // The element's xsi:type as {namespace, name}; nullopt when it has none.
  static std::optional<std::pair<std::string, std::string>> XsiType(xml::XmlNode element);

 private:
  Value ReadScalar(xml::XmlNode element, const TypeInfo& type, bool trimInteger);
  RecordPtr ReadRecord(xml::XmlNode element, const TypeInfo& declared);
  ValueArray ReadArray(xml::XmlNode element, const TypeInfo& type);
  xml::XmlNode FindById(xml::XmlNode level, const std::string& href);
  const TypeInfo* RecordClassFor(xml::XmlNode element, const TypeInfo& declared);

  xml::XmlNode root_;
  int depth_ = 0;
  // "#id" -> first element child with that id, one table per searched level.
  std::unordered_map<const void*, std::unordered_map<std::string, xml::XmlNode>> idIndex_;
  std::unordered_map<std::string, RecordPtr> records_;
  std::map<std::pair<std::string, std::string>, const TypeInfo*> typeCache_;
};

// Raises "'%s' is not a valid integer value" (EConvertError) for a text that is not one.
int32_t ReadInteger(const std::string& text);

}  // namespace glossix::soap
