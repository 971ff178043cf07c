// Internal to the XML adapter: the bridge between the adapter's handles and
// libxml2's tree. Only the adapter's .cpp files include this header.
#pragma once

#include <libxml/parserInternals.h>  // xmlStringTextNoenc
#include <libxml/tree.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/xml/XmlDocument.h"

namespace glossix::xml::detail {

inline xmlNode* Raw(XmlNode n) { return reinterpret_cast<xmlNode*>(n.Impl()); }
inline XmlNode Wrap(xmlNode* n) { return XmlNode(reinterpret_cast<XmlNodeImpl*>(n)); }
inline XmlNode Wrap(xmlDoc* d) { return XmlNode(reinterpret_cast<XmlNodeImpl*>(d)); }
inline const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
inline std::string_view View(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// Attributes and declarations carry their setting order in `_private`, so the
// writer can interleave the two lists libxml2 keeps apart. The counter lives
// in the document's `_private`.
struct DocState {
  uintptr_t nextOrder = 1;
  size_t textEstimate = 0;  // bytes the serialized tree will take, roughly; sizes the output once
  // The writers of markup nodes (XmlNode::AppendMarkup); a markup node is a
  // text node named xmlStringTextNoenc whose `_private` points at its writer here.
  std::vector<std::unique_ptr<std::function<void(std::string&)>>> markup;
};
// Adds `bytes` to the document's size estimate.
void AddToEstimate(xmlDoc* doc, size_t bytes);
void StampOrder(xmlDoc* doc, void** slot);
inline uintptr_t OrderOf(void* slot) { return reinterpret_cast<uintptr_t>(slot); }

// Keeps libxml2's global error handler quiet: parsers report through their own.
void SilenceGenericErrors();

// The first of `limits` that `bytes` goes over: the reason and the line where
// the parser found it; nullopt when the document keeps within them.
struct LimitBreach {
  std::string reason;
  int line = 0;
};
std::optional<LimitBreach> FindLimitBreach(std::string_view bytes, const XmlParseLimits& limits);

// Writes `node` (any kind but the document) as XML text onto `out`.
void WriteNode(std::string& out, const xmlNode* node, bool indent, int depth);
// Writes a whole document: declaration, line feed, top-level nodes.
void WriteDocument(std::string& out, const xmlDoc* doc, std::string_view encoding, bool indent);

}  // namespace glossix::xml::detail
