// Reading and building nodes of the adapter's tree.
#include <stdexcept>

#include "contract/TextUtil.h"
#include "contract/xml/XmlLibxml.h"

namespace glossix::xml {

using detail::Raw;
using detail::View;
using detail::Wrap;
using detail::X;

namespace {

constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

bool IsElementNode(const xmlNode* n) { return n != nullptr && n->type == XML_ELEMENT_NODE; }

xmlNode* RequireElement(XmlNode node) {
  xmlNode* n = Raw(node);
  if (!IsElementNode(n)) throw std::logic_error("XML: an element is required");
  return n;
}

// "p:name" -> {"p", "name"}; "name" -> {"", "name"}.
std::pair<std::string, std::string> SplitQName(std::string_view qname) {
  // Only the first colon splits, so "a:b:c" gives {"a", "b:c"} and ":x" gives {"", "x"}.
  size_t colon = qname.find(':');
  if (colon == std::string_view::npos) return {"", std::string(qname)};
  return {std::string(qname.substr(0, colon)), std::string(qname.substr(colon + 1))};
}

// A value held as a single text child is copied straight from it. Any other child list is joined
// by xmlNodeListGetString into an allocated string, which is copied and then freed. An attribute
// with no children yields "".
std::string AttrValue(const xmlAttr* attr) {
  const xmlNode* c = attr->children;
  if (c == nullptr) return {};
  if (c->next == nullptr && c->type == XML_TEXT_NODE) return std::string(View(c->content));
  xmlChar* joined = xmlNodeListGetString(attr->doc, c, 1);
  std::string out(View(joined));
  xmlFree(joined);
  return out;
}

// A null prefix is the default namespace, so it matches only the empty prefix.
bool SamePrefix(const xmlNs* ns, std::string_view prefix) {
  return ns->prefix == nullptr ? prefix.empty() : View(ns->prefix) == prefix;
}

// The declaration of `prefix` nearest to `node` (itself included), or null.
xmlNs* DeclarationOfPrefix(const xmlNode* node, std::string_view prefix) {
  // Climbs through element ancestors and stops at the document node or null. The first match on
  // the nearest element wins, which gives the binding in scope at `node`.
  for (const xmlNode* n = node; IsElementNode(n); n = n->parent)
    for (xmlNs* ns = n->nsDef; ns != nullptr; ns = ns->next)
      if (SamePrefix(ns, prefix)) return ns;
  return nullptr;
}

// Only this element's own declarations are checked, so shadowing an ancestor's binding is allowed.
// Binding one prefix twice on the same element is refused unless the URI is identical, in which
// case the existing declaration is reused.
xmlNs* Declare(xmlNode* element, std::string_view prefix, std::string_view namespaceURI) {
  for (xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) {
    if (!SamePrefix(ns, prefix)) continue;
    if (View(ns->href) == namespaceURI) return ns;
    throw std::invalid_argument("XML: prefix '" + std::string(prefix) + "' is already declared here");
  }
  // libxml2 needs NUL-terminated strings, which a string_view does not promise.
  std::string p(prefix), uri(namespaceURI);
  // The 10 covers ` xmlns:`, `="` and the closing quote around the prefix and URI when written
  // out.
  detail::AddToEstimate(element->doc, p.size() + uri.size() + 10);
  // An empty prefix is passed as null so that libxml2 records a default-namespace declaration.
  xmlNs* ns = xmlNewNs(element, X(uri.c_str()), p.empty() ? nullptr : X(p.c_str()));
  if (ns == nullptr) throw std::invalid_argument("XML: cannot declare prefix '" + p + "'");
  // The stamp lets Attributes and the writer merge declarations with attributes in the order they
  // were set.
  detail::StampOrder(element->doc, &ns->_private);
  return ns;
}

// The namespace of a new element or attribute named with `prefix`: the
// declaration in scope when it is for `namespaceURI` (without regard to
// case), else a new declaration on `element`.
xmlNs* NamespaceFor(xmlNode* element, std::string_view prefix, std::string_view namespaceURI) {
  xmlNs* ns = DeclarationOfPrefix(element, prefix);
  if (ns != nullptr && SameTextAscii(View(ns->href), namespaceURI)) return ns;
  // A prefix bound to another URI on an ancestor gets a shadowing declaration here. If that
  // binding is on `element` itself, Declare throws.
  return Declare(element, prefix, namespaceURI);
}

// The element is linked into the tree before its namespace is resolved, because
// DeclarationOfPrefix walks the parent chain and must see the ancestors' declarations.
xmlNode* NewElement(xmlNode* parent, xmlNode* before, std::string_view qualifiedName,
                    std::string_view namespaceURI) {
  auto [prefix, local] = SplitQName(qualifiedName);
  // A document parent is its own xmlDoc; any other parent supplies its `doc`.
  xmlNode* e = xmlNewDocNode(parent->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDoc*>(parent) : parent->doc,
                             nullptr, X(local.c_str()), nullptr);
  if (e == nullptr) throw std::bad_alloc();
  // The name is written twice, and `<`, `>`, `</`, `>` add 5 bytes: "<p:a></p:a>" is 2*3+5 = 11.
  detail::AddToEstimate(e->doc, 2 * qualifiedName.size() + 5);
  if (before != nullptr) {
    xmlAddPrevSibling(before, e);
  } else {
    xmlAddChild(parent, e);
  }
  if (!namespaceURI.empty()) {
    // Resolving from `e` itself puts any needed new declaration on the new element.
    xmlSetNs(e, NamespaceFor(e, prefix, namespaceURI));
  } else {
    // An element in no namespace under a default namespace must undeclare it.
    xmlNs* def = DeclarationOfPrefix(parent, "");
    // The undeclaration is written only when an inherited default is non-empty. A null result
    // (including a document parent) or an empty href means no default is in force.
    if (def != nullptr && def->href != nullptr && *def->href != 0) Declare(e, "", "");
  }
  return e;
}

}  // namespace

namespace detail {
// Only documents that carry a DocState in `_private` are counted; the others are left alone.
void AddToEstimate(xmlDoc* doc, size_t bytes) {
  if (auto* state = static_cast<DocState*>(doc->_private)) state->textEstimate += bytes;
}

// Each stamp takes the counter's current value and advances it, so stamps on one document grow
// strictly in setting order. Without a DocState the slot is left untouched.
void StampOrder(xmlDoc* doc, void** slot) {
  auto* state = static_cast<DocState*>(doc->_private);
  if (state != nullptr) *slot = reinterpret_cast<void*>(state->nextOrder++);
}
}  // namespace detail

XmlNodeKind XmlNode::Kind() const {
  const xmlNode* n = Raw(*this);
  // Attribute nodes and any libxml2 type not listed below also report Other.
  if (n == nullptr) return XmlNodeKind::Other;
  switch (n->type) {
    case XML_ELEMENT_NODE: return XmlNodeKind::Element;
    case XML_TEXT_NODE: return XmlNodeKind::Text;
    case XML_CDATA_SECTION_NODE: return XmlNodeKind::CData;
    case XML_COMMENT_NODE: return XmlNodeKind::Comment;
    case XML_PI_NODE: return XmlNodeKind::ProcessingInstruction;
    case XML_DOCUMENT_NODE: return XmlNodeKind::Document;
    default: return XmlNodeKind::Other;
  }
}

std::string XmlNode::QualifiedName() const {
  const xmlNode* n = Raw(*this);
  // For a non-element this returns LocalName's pseudo-name, such as "#text". An element with
  // prefix p and name item gives "p:item", and one in a default namespace gives just "item".
  if (!IsElementNode(n)) return std::string(LocalName());
  std::string out;
  if (n->ns != nullptr && n->ns->prefix != nullptr) {
    out.append(View(n->ns->prefix));
    out += ':';
  }
  out.append(View(n->name));
  return out;
}

std::string_view XmlNode::LocalName() const {
  const xmlNode* n = Raw(*this);
  if (n == nullptr) return {};
  switch (n->type) {
    case XML_ELEMENT_NODE:
    // A processing instruction reports its target. The views point into the node's storage and
    // live as long as the node does.
    case XML_PI_NODE: return View(n->name);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    default: return {};
  }
}

std::string_view XmlNode::Prefix() const {
  const xmlNode* n = Raw(*this);
  return IsElementNode(n) && n->ns != nullptr ? View(n->ns->prefix) : std::string_view();
}

std::string_view XmlNode::NamespaceURI() const {
  const xmlNode* n = Raw(*this);
  return IsElementNode(n) && n->ns != nullptr ? View(n->ns->href) : std::string_view();
}

XmlNode XmlNode::Parent() const {
  const xmlNode* n = Raw(*this);
  return n == nullptr ? XmlNode() : Wrap(n->parent);
}

XmlNode XmlNode::FirstChild() const {
  const xmlNode* n = Raw(*this);
  // An attribute's children are the text of its value, not tree content, so none are reported.
  return n == nullptr || n->type == XML_ATTRIBUTE_NODE ? XmlNode() : Wrap(n->children);
}

XmlNode XmlNode::NextSibling() const {
  const xmlNode* n = Raw(*this);
  return n == nullptr ? XmlNode() : Wrap(n->next);
}

XmlNode XmlNode::FirstElementChild() const {
  const xmlNode* n = Raw(*this);
  if (n == nullptr) return {};
  for (xmlNode* c = n->children; c != nullptr; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return Wrap(c);
  return {};
}

XmlNode XmlNode::NextElementSibling() const {
  const xmlNode* n = Raw(*this);
  if (n == nullptr) return {};
  for (xmlNode* c = n->next; c != nullptr; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return Wrap(c);
  return {};
}

bool XmlNode::HasChildNodes() const { return Raw(*this) != nullptr && Raw(*this)->children != nullptr; }

size_t XmlNode::ChildCount() const {
  size_t count = 0;
  // Counts every kind of child, including text and comments, by walking the sibling list.
  for (XmlNode c = FirstChild(); c; c = c.NextSibling()) ++count;
  return count;
}

size_t XmlNode::ElementChildCount() const {
  size_t count = 0;
  for (XmlNode c = FirstElementChild(); c; c = c.NextElementSibling()) ++count;
  return count;
}

std::vector<XmlNode> XmlNode::Children() const {
  std::vector<XmlNode> out;
  for (XmlNode c = FirstChild(); c; c = c.NextSibling()) out.push_back(c);
  return out;
}

std::vector<XmlNode> XmlNode::ElementChildren() const {
  std::vector<XmlNode> out;
  for (XmlNode c = FirstElementChild(); c; c = c.NextElementSibling()) out.push_back(c);
  return out;
}

// Declarations and attributes are merged the same way the writer merges them, so this matches the
// written order. Equal stamps favour the declaration.
std::vector<XmlAttribute> XmlNode::Attributes() const {
  std::vector<XmlAttribute> out;
  const xmlNode* n = Raw(*this);
  if (!IsElementNode(n)) return out;
  const xmlNs* ns = n->nsDef;
  const xmlAttr* attr = n->properties;
  while (ns != nullptr || attr != nullptr) {
    XmlAttribute a;
    if (attr == nullptr || (ns != nullptr && detail::OrderOf(ns->_private) <= detail::OrderOf(attr->_private))) {
      a.isNamespaceDeclaration = true;
      a.namespaceURI = kXmlnsNamespace;
      // A declaration of prefix p reports prefix "xmlns", local name "p" and qualified name
      // "xmlns:p". The default declaration reports prefix "", local name "xmlns" and qualified
      // name "xmlns".
      a.prefix = ns->prefix ? "xmlns" : "";
      a.localName = ns->prefix ? std::string(View(ns->prefix)) : "xmlns";
      a.qualifiedName = ns->prefix ? "xmlns:" + a.localName : "xmlns";
      a.value = std::string(View(ns->href));
      ns = ns->next;
    } else {
      a.localName = std::string(View(attr->name));
      if (attr->ns != nullptr) {
        a.prefix = std::string(View(attr->ns->prefix));
        a.namespaceURI = std::string(View(attr->ns->href));
      }
      a.qualifiedName = a.prefix.empty() ? a.localName : a.prefix + ":" + a.localName;
      a.value = AttrValue(attr);
      attr = attr->next;
    }
    out.push_back(std::move(a));
  }
  return out;
}

std::optional<std::string> XmlNode::Attribute(std::string_view localName) const {
  const xmlNode* n = Raw(*this);
  if (!IsElementNode(n)) return std::nullopt;
  for (const xmlAttr* a = n->properties; a != nullptr; a = a->next)
    if (a->ns == nullptr && View(a->name) == localName) return AttrValue(a);
  return std::nullopt;
}

std::optional<std::string> XmlNode::AttributeNS(std::string_view namespaceURI, std::string_view localName) const {
  const xmlNode* n = Raw(*this);
  if (!IsElementNode(n)) return std::nullopt;
  for (const xmlAttr* a = n->properties; a != nullptr; a = a->next)
    if (a->ns != nullptr && View(a->name) == localName && View(a->ns->href) == namespaceURI) return AttrValue(a);
  return std::nullopt;
}

std::string XmlNode::Text() const {
  const xmlNode* n = Raw(*this);
  if (n == nullptr) return {};
  if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) return std::string(View(n->content));
  // Comments and processing instructions give their own content.
  if (n->type != XML_ELEMENT_NODE && n->type != XML_DOCUMENT_NODE) return std::string(View(n->content));
  // Iterative walk: parsed trees may be deep.
  std::string out;
  const xmlNode* c = n->children;
  while (c != nullptr) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) out.append(View(c->content));
    // Descends into any element that has children. Text under nested elements therefore counts,
    // while comments and processing instructions contribute nothing: <a>x<b>y</b><!--c-->z</a>
    // gives "xyz".
    if (c->type == XML_ELEMENT_NODE && c->children != nullptr) {
      c = c->children;
      continue;
    }
    // Climbs until a node with a next sibling is found. Reaching `n` ends the walk, so siblings of
    // `n` are never visited.
    while (c != nullptr && c->next == nullptr) {
      c = c->parent;
      if (c == n) c = nullptr;
    }
    if (c != nullptr) c = c->next;
  }
  return out;
}

std::string XmlNode::XmlText() const {
  std::string out;
  const xmlNode* n = Raw(*this);
  if (n == nullptr) return out;
  if (n->type == XML_DOCUMENT_NODE) {
    // The document form includes the XML declaration without an encoding. Neither form is
    // indented.
    detail::WriteDocument(out, reinterpret_cast<const xmlDoc*>(n), "", false);
  } else {
    detail::WriteNode(out, n, false, 0);
  }
  return out;
}

std::string XmlNode::ChildrenXmlText() const {
  std::string out;
  // Concatenates the serialized children without the element's own tags.
  for (XmlNode c = FirstChild(); c; c = c.NextSibling()) detail::WriteNode(out, Raw(c), false, 0);
  return out;
}

std::optional<std::string> XmlNode::FindPrefix(std::string_view namespaceURI) const {
  const xmlNode* start = Raw(*this);
  // The "xml" prefix is answered without consulting any declaration, even for a null handle.
  if (namespaceURI == kXmlNamespace) return std::string("xml");
  for (const xmlNode* n = start; IsElementNode(n); n = n->parent) {
    for (const xmlNs* ns = n->nsDef; ns != nullptr; ns = ns->next) {
      // The URI is matched case-insensitively. A default declaration yields "".
      if (!SameTextAscii(View(ns->href), namespaceURI)) continue;
      std::string_view prefix = View(ns->prefix);
      // A nearer declaration of the same prefix for another namespace hides this one.
      if (DeclarationOfPrefix(start, prefix) == ns) return std::string(prefix);
    }
  }
  return std::nullopt;
}

std::optional<std::string> XmlNode::LookupNamespace(std::string_view prefix) const {
  if (prefix == "xml") return std::string(kXmlNamespace);
  const xmlNs* ns = DeclarationOfPrefix(Raw(*this), prefix);
  // An undeclaration (xmlns="") is found like any other and gives "", not nullopt.
  if (ns == nullptr) return std::nullopt;
  return std::string(View(ns->href));
}

XmlNode XmlNode::AppendElement(std::string_view qualifiedName, std::string_view namespaceURI) {
  return Wrap(NewElement(RequireElement(*this), nullptr, qualifiedName, namespaceURI));
}

XmlNode XmlNode::InsertElementBefore(XmlNode child, std::string_view qualifiedName, std::string_view namespaceURI) {
  xmlNode* parent = RequireElement(*this);
  xmlNode* before = Raw(child);
  // A null `child` appends at the end, as AppendElement does.
  if (before != nullptr && before->parent != parent) throw std::logic_error("XML: not a child of this element");
  return Wrap(NewElement(parent, before, qualifiedName, namespaceURI));
}

void XmlNode::SetAttribute(std::string_view name, std::string_view value) {
  xmlNode* e = RequireElement(*this);
  std::string n(name), v(value);
  for (xmlAttr* a = e->properties; a != nullptr; a = a->next) {
    // An existing attribute keeps its node and its stamp, so replacing a value does not move it in
    // the written order.
    if (a->ns == nullptr && View(a->name) == name) {
      xmlSetNsProp(e, nullptr, X(n.c_str()), X(v.c_str()));
      return;
    }
  }
  xmlAttr* a = xmlNewNsProp(e, nullptr, X(n.c_str()), X(v.c_str()));
  if (a == nullptr) throw std::bad_alloc();
  // The 4 covers the space, `="` and the closing quote.
  detail::AddToEstimate(e->doc, n.size() + v.size() + 4);
  detail::StampOrder(e->doc, &a->_private);
}

void XmlNode::SetAttributeNS(std::string_view namespaceURI, std::string_view qualifiedName, std::string_view value) {
  xmlNode* e = RequireElement(*this);
  auto [prefix, local] = SplitQName(qualifiedName);
  // With no namespace the prefix is dropped and the attribute is set unqualified.
  if (namespaceURI.empty()) return SetAttribute(local, value);
  if (prefix.empty()) throw std::invalid_argument("XML: an attribute in a namespace needs a prefix");
  // A declaration added here is stamped before the attribute, so it is written first.
  xmlNs* ns = NamespaceFor(e, prefix, namespaceURI);
  std::string v(value);
  for (xmlAttr* a = e->properties; a != nullptr; a = a->next) {
    // Matching on the declaration pointer means an attribute reached through a different
    // declaration of the same URI counts as distinct.
    if (a->ns == ns && View(a->name) == local) {
      xmlSetNsProp(e, ns, X(local.c_str()), X(v.c_str()));
      return;
    }
  }
  xmlAttr* a = xmlNewNsProp(e, ns, X(local.c_str()), X(v.c_str()));
  if (a == nullptr) throw std::bad_alloc();
  detail::AddToEstimate(e->doc, qualifiedName.size() + v.size() + 4);
  detail::StampOrder(e->doc, &a->_private);
}

void XmlNode::DeclareNamespace(std::string_view prefix, std::string_view namespaceURI) {
  Declare(RequireElement(*this), prefix, namespaceURI);
}

void XmlNode::SetText(std::string_view text) {
  xmlNode* e = RequireElement(*this);
  if (e->children != nullptr) {
    // Every child is freed, elements included. With empty `text` the element is left empty and is
    // written as "<x/>".
    xmlFreeNodeList(e->children);
    e->children = e->last = nullptr;
  }
  AppendText(text);
}

void XmlNode::AppendText(std::string_view text) {
  xmlNode* e = RequireElement(*this);
  // Empty text adds no node at all.
  if (text.empty()) return;
  xmlNode* t = xmlNewDocTextLen(e->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
  if (t == nullptr) throw std::bad_alloc();
  // The extra eighth leaves room for references added when the text is escaped.
  detail::AddToEstimate(e->doc, text.size() + text.size() / 8);
  // xmlAddChild may merge `t` into a text node already last, so `t` is not used afterwards.
  xmlAddChild(e, t);
}

void XmlNode::AppendMarkup(std::function<void(std::string& out)> write, size_t sizeHint) {
  // The callback is owned by the document's DocState and lives as long as that state does.
  xmlNode* e = RequireElement(*this);
  auto* state = static_cast<detail::DocState*>(e->doc->_private);
  if (state == nullptr) throw std::logic_error("XML: markup needs a document of this adapter");
  state->textEstimate += sizeHint;
  state->markup.push_back(std::make_unique<std::function<void(std::string&)>>(std::move(write)));
  // The placeholder has empty content, so Text() sees nothing of the markup.
  xmlNode* t = xmlNewDocText(e->doc, X(""));
  if (t == nullptr) throw std::bad_alloc();
  // The writer recognises markup by this name together with a non-null `_private`, and then calls
  // the callback instead of escaping content.
  t->name = xmlStringTextNoenc;
  t->_private = state->markup.back().get();
  // Linked by hand: xmlAddChild would merge it into a text node before it.
  t->parent = e;
  // The prev/next links and the parent's children/last pointers are kept consistent, as
  // xmlAddChild would keep them.
  t->prev = e->last;
  if (e->last != nullptr) {
    e->last->next = t;
  } else {
    e->children = t;
  }
  e->last = t;
}

}  // namespace glossix::xml
