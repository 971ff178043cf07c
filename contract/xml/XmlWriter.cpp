// The adapter's own serializer over libxml2's tree: one pass, straight into a
// std::string, with declarations and attributes in the order they were set.
#include <algorithm>
#include <vector>

#include "contract/xml/XmlLibxml.h"

namespace glossix::xml {

namespace {

// Appends `text`, replacing each character of `specials` by its reference.
template <class Replace>
void AppendEscaped(std::string& out, std::string_view text, Replace replace) {
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* ref = replace(text[i]);
    if (ref == nullptr) continue;
    out.append(text.data() + run, i - run);
    out.append(ref);
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

// XML 1.0 has no form, not even a character reference, for the control
// characters other than tab, line feed and carriage return: they are written
// as "?" so that every document stays readable.
bool IsForbiddenControl(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

const char* TextReference(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\r': return "&#13;";
    default: return IsForbiddenControl(c) ? "?" : nullptr;
  }
}

const char* AttributeReference(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '"': return "&quot;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return IsForbiddenControl(c) ? "?" : nullptr;
  }
}

void AppendQualified(std::string& out, const xmlNs* ns, const xmlChar* name) {
  if (ns != nullptr && ns->prefix != nullptr) {
    out.append(detail::View(ns->prefix));
    out += ':';
  }
  out.append(detail::View(name));
}

void AppendDeclaration(std::string& out, const xmlNs* ns) {
  out.append(ns->prefix ? " xmlns:" : " xmlns");
  if (ns->prefix) out.append(detail::View(ns->prefix));
  out.append("=\"");
  AppendEscaped(out, detail::View(ns->href), AttributeReference);
  out += '"';
}

void AppendAttributeValue(std::string& out, const xmlAttr* attr) {
  for (const xmlNode* c = attr->children; c != nullptr; c = c->next) {
    if (c->type == XML_TEXT_NODE) {
      AppendEscaped(out, detail::View(c->content), AttributeReference);
    } else if (c->type == XML_ENTITY_REF_NODE) {
      out += '&';
      out.append(detail::View(c->name));
      out += ';';
    }
  }
}

void AppendAttribute(std::string& out, const xmlAttr* attr) {
  out += ' ';
  AppendQualified(out, attr->ns, attr->name);
  out.append("=\"");
  AppendAttributeValue(out, attr);
  out += '"';
}

// Declarations and attributes merged by their setting order; unstamped ones
// (parsed without order) keep libxml2's order, declarations first.
void AppendAttributes(std::string& out, const xmlNode* node) {
  const xmlNs* ns = node->nsDef;
  const xmlAttr* attr = node->properties;
  while (ns != nullptr || attr != nullptr) {
    bool takeNs = attr == nullptr ||
                  (ns != nullptr && detail::OrderOf(ns->_private) <= detail::OrderOf(attr->_private));
    if (takeNs) {
      AppendDeclaration(out, ns);
      ns = ns->next;
    } else {
      AppendAttribute(out, attr);
      attr = attr->next;
    }
  }
}

// Children are indented only when none of them is text (element-only content).
bool HasOnlyMarkupChildren(const xmlNode* node) {
  for (const xmlNode* c = node->children; c != nullptr; c = c->next)
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE || c->type == XML_ENTITY_REF_NODE)
      return false;
  return true;
}

void AppendIndent(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

void AppendCData(std::string& out, std::string_view text) {
  // "]]>" cannot stand inside a section: split it across two sections.
  out.append("<![CDATA[");
  for (size_t at; (at = text.find("]]>")) != std::string_view::npos; text.remove_prefix(at + 2)) {
    out.append(text.substr(0, at + 2));
    out.append("]]><![CDATA[");
  }
  out.append(text);
  out.append("]]>");
}

}  // namespace

void AppendEscapedText(std::string& out, std::string_view text) { AppendEscaped(out, text, TextReference); }

void AppendEscapedAttribute(std::string& out, std::string_view text) { AppendEscaped(out, text, AttributeReference); }

namespace detail {

void WriteNode(std::string& out, const xmlNode* node, bool indent, int depth) {
  switch (node->type) {
    case XML_ELEMENT_NODE: {
      out += '<';
      AppendQualified(out, node->ns, node->name);
      AppendAttributes(out, node);
      if (node->children == nullptr) {
        out.append("/>");
        return;
      }
      out += '>';
      const bool indentChildren = indent && HasOnlyMarkupChildren(node);
      for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (indentChildren) AppendIndent(out, depth + 1);
        WriteNode(out, c, indent, depth + 1);
      }
      if (indentChildren) AppendIndent(out, depth);
      out.append("</");
      AppendQualified(out, node->ns, node->name);
      out += '>';
      return;
    }
    case XML_TEXT_NODE:
      if (node->name == xmlStringTextNoenc && node->_private != nullptr) {
        (*static_cast<const std::function<void(std::string&)>*>(node->_private))(out);  // markup
        return;
      }
      AppendEscaped(out, View(node->content), TextReference);
      return;
    case XML_CDATA_SECTION_NODE:
      AppendCData(out, View(node->content));
      return;
    case XML_ENTITY_REF_NODE:
      out += '&';
      out.append(View(node->name));
      out += ';';
      return;
    case XML_COMMENT_NODE:
      out.append("<!--");
      out.append(View(node->content));
      out.append("-->");
      return;
    case XML_PI_NODE:
      out.append("<?");
      out.append(View(node->name));
      if (node->content != nullptr && *node->content != 0) {
        out += ' ';
        out.append(View(node->content));
      }
      out.append("?>");
      return;
    default:
      return;  // document types and the like never reach the writer
  }
}

void WriteDocument(std::string& out, const xmlDoc* doc, std::string_view encoding, bool indent) {
  out.append("<?xml version=\"1.0\"");
  if (!encoding.empty()) {
    out.append(" encoding=\"");
    out.append(encoding);
    out += '"';
  }
  out.append("?>\n");
  for (const xmlNode* c = doc->children; c != nullptr; c = c->next) {
    if (c->type == XML_DTD_NODE) continue;
    WriteNode(out, c, indent, 0);
    out += '\n';
  }
}

}  // namespace detail
}  // namespace glossix::xml
