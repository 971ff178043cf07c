// The XML document component: a namespace-aware document tree that is built
// node by node, read node by node, serialized to UTF-8 and parsed from bytes.
// XmlDocument owns the tree (move-only); XmlNode is a non-owning handle into
// it, valid while the document lives and the node stays in it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glossix::xml {

// The namespace of namespace declarations ("xmlns", "xmlns:p").
inline constexpr const char* kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

enum class XmlNodeKind { Element, Text, CData, Comment, ProcessingInstruction, Document, Other };

// One attribute of an element as written: a namespace declaration or an
// ordinary attribute. All texts are UTF-8.
struct XmlAttribute {
  std::string qualifiedName;  // "xsi:type", "href", "xmlns:NS1", "xmlns"
  std::string localName;      // "type", "href", "NS1", "xmlns"
  std::string prefix;         // "xsi", "", "xmlns", ""
  std::string namespaceURI;   // kXmlnsNamespace for declarations, "" for unqualified attributes
  std::string value;          // declarations: the declared namespace
  bool isNamespaceDeclaration = false;
  // Declarations only: the declared prefix ("" for a default namespace).
  std::string DeclaredPrefix() const { return localName == "xmlns" && prefix.empty() ? "" : localName; }
};

struct XmlNodeImpl;  // the library's node; never dereferenced outside the adapter

class XmlNode {
 public:
  XmlNode() = default;  // the null node
  explicit XmlNode(XmlNodeImpl* impl) : impl_(impl) {}
  explicit operator bool() const { return impl_ != nullptr; }
  friend bool operator==(XmlNode a, XmlNode b) { return a.impl_ == b.impl_; }
  XmlNodeImpl* Impl() const { return impl_; }

  // --- Reading (the null node answers empty values) ---
  XmlNodeKind Kind() const;
  bool IsElement() const { return Kind() == XmlNodeKind::Element; }
  // Element names; the views stay valid while the document lives.
  std::string QualifiedName() const;       // "SOAP-ENV:Body"
  std::string_view LocalName() const;      // "Body"
  std::string_view Prefix() const;         // "SOAP-ENV", "" when none
  std::string_view NamespaceURI() const;   // "" when the element is in no namespace

  XmlNode Parent() const;  // the document node's parent is null
  XmlNode FirstChild() const;
  XmlNode NextSibling() const;
  XmlNode FirstElementChild() const;
  XmlNode NextElementSibling() const;
  bool HasChildNodes() const;
  size_t ChildCount() const;
  size_t ElementChildCount() const;
  std::vector<XmlNode> Children() const;         // every child node, in order
  std::vector<XmlNode> ElementChildren() const;  // element children, in order

  // Every attribute and namespace declaration, in the order in which they were
  // set on a built document or written in a parsed one (the latter only with
  // XmlParseOptions::keepAttributeOrder; otherwise declarations come first).
  std::vector<XmlAttribute> Attributes() const;
  // Value of the attribute in no namespace named `localName`; nullopt when absent.
  std::optional<std::string> Attribute(std::string_view localName) const;
  // Value of the attribute `localName` in `namespaceURI` (exact comparison).
  std::optional<std::string> AttributeNS(std::string_view namespaceURI, std::string_view localName) const;

  // Text of a text or CDATA node; for an element the text of all its
  // descendant text and CDATA nodes, joined.
  std::string Text() const;
  // The node written out as XML (UTF-8, no declaration, no indentation).
  std::string XmlText() const;
  // The XML text of every child, joined (the element's content as written).
  std::string ChildrenXmlText() const;

  // The prefix of the nearest declaration of `namespaceURI` on this node or an
  // ancestor (namespaces compared without regard to case); nullopt when none.
  // A default namespace declaration answers "".
  std::optional<std::string> FindPrefix(std::string_view namespaceURI) const;
  // The namespace declared for `prefix` ("" for the default) in scope; nullopt when none.
  std::optional<std::string> LookupNamespace(std::string_view prefix) const;
  // True when `prefix` is declared on this node or an ancestor.
  bool IsPrefixDeclared(std::string_view prefix) const { return LookupNamespace(prefix).has_value(); }

  // --- Building (elements only; raise std::logic_error on a null node) ---
  // A new element named `qualifiedName` ("p:name" or "name") in `namespaceURI`
  // ("" for none), appended as the last child. When no declaration of that
  // prefix for that namespace is in scope, one is added to the new element as
  // its first attribute.
  XmlNode AppendElement(std::string_view qualifiedName, std::string_view namespaceURI = "");
  // The same, inserted before `child` (appended when `child` is null).
  XmlNode InsertElementBefore(XmlNode child, std::string_view qualifiedName, std::string_view namespaceURI = "");
  // Sets an unqualified attribute; a second call for the same name replaces the value in place.
  void SetAttribute(std::string_view name, std::string_view value);
  // Sets the attribute `qualifiedName` ("xsi:type") in `namespaceURI`. The
  // prefix's declaration is added to this element when it is not in scope.
  void SetAttributeNS(std::string_view namespaceURI, std::string_view qualifiedName, std::string_view value);
  // Declares `prefix` ("" for the default namespace) for `namespaceURI` on this
  // element, after the attributes set so far. Declaring the same pair twice on
  // one element does nothing; another namespace for a prefix the element
  // already declares raises std::invalid_argument.
  void DeclareNamespace(std::string_view prefix, std::string_view namespaceURI);
  // Replaces the element's content by one text node (none for empty text).
  void SetText(std::string_view text);
  // Appends a text node after the existing children.
  void AppendText(std::string_view text);
  // Appends a child whose markup `write` appends to the output each time the
  // node is serialized, as it stands: the caller vouches that it writes
  // well-formed content whose prefixes are declared in scope here, with
  // nothing that XML 1.0 cannot carry, and that what it reads lives until the
  // document is serialized. `sizeHint` (bytes, roughly) sizes the output.
  // Readers of the tree see an empty text node.
  void AppendMarkup(std::function<void(std::string& out)> write, size_t sizeHint);

 private:
  XmlNodeImpl* impl_ = nullptr;
};

struct XmlSerializeOptions {
  // Child elements on lines of their own, two blanks per level; an element that
  // holds text only stays on one line.
  bool indent = false;
};

// Bounds on what one document may hold; 0 is no bound. They cap the parser's
// time and memory for a document from outside: the tree is built only for a
// document within them.
struct XmlParseLimits {
  size_t maxAttributesPerElement = 0;  // attributes and namespace declarations of one element
  size_t maxElementsPerMessage = 0;    // elements, attributes, comments and processing instructions
  bool Any() const { return maxAttributesPerElement > 0 || maxElementsPerMessage > 0; }
};

struct XmlParseOptions {
  // Record the written order of attributes and declarations (slower; for
  // callers that compare attribute order).
  bool keepAttributeOrder = false;
  XmlParseLimits limits = {};
};

class XmlDocument {
 public:
  // A new, empty document; its declaration carries version "1.0" and
  // `encoding` when not empty. The text is always written as UTF-8.
  explicit XmlDocument(std::string_view encoding = "");
  // Parses `bytes`: the encoding comes from the byte order mark or the
  // declaration, UTF-8 otherwise; whitespace-only text nodes are dropped; no
  // entity is loaded and nothing is fetched; a document type declaration is
  // refused. Raises EDOMParseError with the reason, "\r\nLine: <n>\r\n" and the
  // first 40 characters of the offending line. A document over one of
  // `options.limits` is refused the same way, before any tree is built, with
  // the reason "The message has more than <n> attributes on one element" or
  // "The message has more than <n> elements and attributes".
  static XmlDocument Parse(std::string_view bytes, const XmlParseOptions& options = {});

  XmlDocument(XmlDocument&& other) noexcept;
  XmlDocument& operator=(XmlDocument&& other) noexcept;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;
  ~XmlDocument();

  XmlNode AsNode() const;  // the document node
  XmlNode DocumentElement() const;  // null when there is none
  // Creates the document element (replacing none: raises std::logic_error when
  // one exists), with the same declaration rule as XmlNode::AppendElement.
  XmlNode CreateDocumentElement(std::string_view qualifiedName, std::string_view namespaceURI = "");

  // The declaration, a line feed and the document element, as UTF-8 without
  // byte order mark. Text is escaped as XML requires.
  std::string Serialize(const XmlSerializeOptions& options = {}) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes `text` escaped as XML character data (&, <, >) onto `out`, exactly
// as the serializer writes a text node.
void AppendEscapedText(std::string& out, std::string_view text);
// Writes `text` escaped as an attribute value in double quotes onto `out`,
// exactly as the serializer writes an attribute's value.
void AppendEscapedAttribute(std::string& out, std::string_view text);

}  // namespace glossix::xml
