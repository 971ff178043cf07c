// Test helper: a parsed message as one line per element ("depth name
// attributes 'text'"), with the four standard namespaces abbreviated, so
// expected messages read like the tables they are written from.
#pragma once

#include <string>

#include "contract/TextUtil.h"
#include "contract/xml/XmlDocument.h"

namespace glossix::test {

inline std::string Abbreviate(std::string s) {
  s = ReplaceAll(s, "http://schemas.xmlsoap.org/soap/envelope/", "ENV");
  s = ReplaceAll(s, "http://schemas.xmlsoap.org/soap/encoding/", "ENC");
  s = ReplaceAll(s, "http://www.w3.org/2001/XMLSchema-instance", "XSI");
  s = ReplaceAll(s, "http://www.w3.org/2001/XMLSchema", "XSD");
  return s;
}

inline void DumpElement(xml::XmlNode e, int depth, std::string& out) {
  out += std::to_string(depth) + " " + e.QualifiedName();
  for (const xml::XmlAttribute& a : e.Attributes()) out += " " + a.qualifiedName + "=" + Abbreviate(a.value);
  xml::XmlNode first = e.FirstChild();
  if (first && first.Kind() == xml::XmlNodeKind::Text) out += " '" + first.Text() + "'";
  out += "\n";
  for (xml::XmlNode c = e.FirstElementChild(); c; c = c.NextElementSibling()) DumpElement(c, depth + 1, out);
}

// The tree of a serialized message, parsed with its attribute order kept.
inline std::string MessageTree(const std::string& bytes) {
  xml::XmlDocument doc = xml::XmlDocument::Parse(bytes, {.keepAttributeOrder = true});
  std::string out;
  DumpElement(doc.DocumentElement(), 0, out);
  return out;
}

}  // namespace glossix::test
