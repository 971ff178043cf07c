// Streaming reading of a document: the parser reports its elements, text and
// other nodes in document order to a handler and keeps no tree, so reading
// costs what the handler keeps. Same parser, encodings and safety rules as
// XmlDocument::Parse; names, values and text arrive as XmlDocument would hold
// them, except that whitespace-only text is reported too.
#pragma once

#include <span>
#include <string_view>

#include "contract/xml/XmlDocument.h"

namespace glossix::xml {

// A namespace declaration made on an element; prefix "" declares the default.
struct XmlStreamNamespace {
  std::string_view prefix;
  std::string_view namespaceURI;
};

// An attribute as XmlNode::Attributes reports it (declarations apart).
struct XmlStreamAttribute {
  std::string_view localName;
  std::string_view prefix;        // "" when unqualified
  std::string_view namespaceURI;  // "" when unqualified
  std::string_view value;
};

// An element's start tag. The views are valid during the call only.
struct XmlStreamElement {
  std::string_view localName;
  std::string_view prefix;
  std::string_view namespaceURI;  // "" when the element is in no namespace
  std::span<const XmlStreamNamespace> declarations;
  std::span<const XmlStreamAttribute> attributes;
};

// Receives the document's nodes; each call returns false to stop the parse.
class XmlStreamHandler {
 public:
  virtual ~XmlStreamHandler() = default;
  virtual bool StartElement(const XmlStreamElement& element) = 0;
  virtual bool EndElement() = 0;
  // Character data with its references resolved; one text may come in pieces.
  virtual bool Text(std::string_view text) = 0;
  // A CDATA section, a comment or a processing instruction (`kind`).
  virtual bool OtherNode(XmlNodeKind kind) = 0;
};

// Parses `bytes` and reports its nodes to `handler`. True when the whole
// document was read and is well-formed; false when the parser refused it (a
// document type declaration included) or the handler stopped it. It gives no
// reason: a caller that needs one parses the bytes with XmlDocument::Parse.
bool StreamDocument(std::string_view bytes, XmlStreamHandler& handler);

}  // namespace glossix::xml
