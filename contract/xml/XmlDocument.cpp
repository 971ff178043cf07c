// Document creation and parsing, and the one translation of libxml2's parser
// errors into EDOMParseError.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <stdexcept>

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/xml/XmlLibxml.h"

namespace glossix::xml {

using detail::Raw;
using detail::View;
using detail::Wrap;
using detail::X;

// Owns the libxml2 tree and frees it on destruction. Because XmlDocument holds State through a
// unique_ptr, moving a document leaves State where it is, so the tree's `_private`, which points
// at `order` here, stays valid.
struct XmlDocument::State {
  xmlDoc* doc = nullptr;
  std::string encoding;
  detail::DocState order;
  ~State() {
    if (doc != nullptr) xmlFreeDoc(doc);
  }
};

namespace {

// Deleters for unique_ptr, so an exception raised mid-parse still frees the parser context and any
// partial tree.
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct ParserFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// What the parse callbacks learn, kept on the parser context's `_private`.
struct ParseReport {
  // Set by the first error; RecordFirstError ignores every later one, so the reported reason and
  // line are those of the first failure.
  bool failed = false;
  std::string reason;
  int line = 0;
  bool keepOrder = false;
  // Points at the result document's counter, so stamps taken during the parse continue from its
  // nextOrder.
  detail::DocState* order = nullptr;
};

ParseReport& ReportOf(void* ctx) {
  return *static_cast<ParseReport*>(static_cast<xmlParserCtxt*>(ctx)->_private);
}

// Keeps only the first error. Trailing blanks and line breaks are trimmed and inner breaks become
// spaces, so "Opening and ending tag mismatch\n" is stored without its line feed.
void RecordFirstError(ParseReport& report, std::string reason, int line) {
  if (report.failed) return;
  report.failed = true;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
    reason.pop_back();
  for (char& c : reason)
    if (c == '\n' || c == '\r') c = ' ';  // the message has its own line layout
  report.reason = std::move(reason);
  report.line = line;
}

void OnStructuredError(void* ctx, xmlError* error) {
  // Warnings rank below XML_ERR_ERROR and are dropped; only errors and fatal errors are recorded.
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  RecordFirstError(ReportOf(ctx), error->message ? error->message : "XML parse error", error->line);
}

// libxml2 reports some encoding failures through its global handler, outside
// the parser's own; the parser's result already tells of them, so the global
// handler stays silent instead of writing to standard error.
void IgnoreGenericError(void*, const char*, ...) {}

// A document type declaration ends the parse before its internal subset is read.
void OnInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxt*>(ctx);
  // Records the refusal with the current line, then stops the parser so the subset is never read;
  // Parse raises because `failed` is now set.
  RecordFirstError(ReportOf(ctx), "DTD is prohibited", xmlSAX2GetLineNumber(ctx));
  xmlStopParser(parser);
}

// SAX1 start tags carry declarations and attributes in written order; stamp
// the new element's lists so that order survives.
void OnStartElementKeepingOrder(void* ctx, const xmlChar* name, const xmlChar** atts) {
  // The element is built first by libxml2's SAX1 handler, so parser->node is the new element and
  // its nsDef and properties lists can be matched against the written attributes.
  xmlSAX2StartElement(ctx, name, atts);
  auto* parser = static_cast<xmlParserCtxt*>(ctx);
  xmlNode* e = parser->node;
  ParseReport& report = ReportOf(ctx);
  if (e == nullptr || atts == nullptr || report.order == nullptr) return;
  // `atts` holds name/value pairs ending in a null name, hence the step of two.
  for (size_t i = 0; atts[i] != nullptr; i += 2) {
    std::string_view qname = View(atts[i]);
    void** slot = nullptr;
    if (qname == "xmlns" || qname.starts_with("xmlns:")) {
      // "xmlns" declares the default namespace (empty prefix); "xmlns:p" yields "p" after its
      // six-character head.
      std::string_view prefix = qname == "xmlns" ? "" : qname.substr(6);
      for (xmlNs* ns = e->nsDef; ns != nullptr && slot == nullptr; ns = ns->next)
        if ((ns->prefix ? View(ns->prefix) : std::string_view()) == prefix) slot = &ns->_private;
    } else {
      for (xmlAttr* a = e->properties; a != nullptr && slot == nullptr; a = a->next) {
        // Rebuilds the name as written ("prefix:local"), since libxml2 stores the prefix on the
        // attribute's namespace, apart from its name.
        std::string written = a->ns && a->ns->prefix ? std::string(View(a->ns->prefix)) + ":" : "";
        written.append(View(a->name));
        if (written == qname) slot = &a->_private;
      }
    }
    // Stamps follow the order of `atts`: with nextOrder at 5, the tag <e xmlns:a="u" x="1"
    // xmlns:b="v"> gives xmlns:a 5, x 6 and xmlns:b 7, and the counter ends at 8.
    if (slot != nullptr) *slot = reinterpret_cast<void*>(report.order->nextOrder++);
  }
}

bool IsXmlBlank(const xmlChar* s) {
  // A null content counts as blank; only space, tab, line feed and carriage return count as
  // whitespace.
  if (s == nullptr) return true;
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  return true;
}

// Removes every text node of whitespace alone (libxml2's own blank rules keep some).
void DropBlankText(xmlDoc* doc) {
  // Iterative pre-order walk. The next node is found before the current one may be unlinked and
  // freed, so the walk never reads a freed node.
  xmlNode* n = doc->children;
  while (n != nullptr) {
    xmlNode* next;
    if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
      next = n->children;
    } else {
      xmlNode* up = n;
      while (up != nullptr && up->next == nullptr) up = up->parent == reinterpret_cast<xmlNode*>(doc) ? nullptr : up->parent;
      next = up ? up->next : nullptr;
    }
    if (n->type == XML_TEXT_NODE && IsXmlBlank(n->content)) {
      xmlUnlinkNode(n);
      xmlFreeNode(n);
    }
    n = next;
  }
}

// The first 40 characters of line `line` (1-based) of the source bytes.
std::string SourceLine(std::string_view bytes, int line) {
  // A UTF-16 byte order mark: the bytes are paired into code units (an odd final byte is dropped),
  // converted to UTF-8, and the line is found in that text.
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    bool little = bytes[0] == '\xFF';
    std::u16string wide;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
      auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
      wide += static_cast<char16_t>(lo | (hi << 8));
    }
    std::string utf8 = WideToUtf8(wide);
    return SourceLine(utf8, line);
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t begin = 0;
  // Skips `line - 1` line feeds; a source with fewer lines yields an empty excerpt.
  for (int l = 1; l < line; ++l) {
    size_t nl = bytes.find('\n', begin);
    if (nl == std::string_view::npos) return {};
    begin = nl + 1;
  }
  std::string_view text = bytes.substr(begin);
  // When the line has no line feed, find gives npos and the minimum keeps the rest of the text.
  text = text.substr(0, std::min(text.find('\n'), text.size()));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // Forty characters: count UTF-8 sequences, not continuation bytes.
  size_t end = 0;
  // Each step moves past one lead byte and its continuation bytes (10xxxxxx), so "é" (C3 A9)
  // counts as one character of the forty.
  for (int chars = 0; end < text.size() && chars < 40; ++chars) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return Utf8ToAnsi(text.substr(0, end));
}

[[noreturn]] void RaiseParseError(const ParseReport& report, std::string_view bytes) {
  std::string reason = report.reason.empty() ? "XML parse error" : Utf8ToAnsi(report.reason);
  int line = report.line > 0 ? report.line : 1;
  throw EDOMParseError(reason + "\r\nLine: " + std::to_string(line) + "\r\n" + SourceLine(bytes, line));
}

}  // namespace

void detail::SilenceGenericErrors() { xmlSetGenericErrorFunc(nullptr, IgnoreGenericError); }

XmlDocument::XmlDocument(std::string_view encoding) : state_(std::make_unique<State>()) {
  state_->doc = xmlNewDoc(X("1.0"));
  if (state_->doc == nullptr) throw std::bad_alloc();
  state_->doc->dict = xmlDictCreate();  // element and attribute names are shared
  state_->doc->_private = &state_->order;
  state_->encoding = std::string(encoding);
}

XmlDocument XmlDocument::Parse(std::string_view bytes, const XmlParseOptions& options) {
  ParseReport report;
  report.keepOrder = options.keepAttributeOrder;
  XmlDocument result;
  report.order = &result.state_->order;
  // xmlCreateMemoryParserCtxt takes an int length, so larger input is refused before it is read,
  // with no source excerpt.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    report.failed = true;
    report.reason = "Document too large";
    RaiseParseError(report, {});
  }
  if (bytes.empty()) {
    report.failed = true;
    report.reason = "Document is empty";
    RaiseParseError(report, bytes);
  }
  if (options.limits.Any()) {
    // Counted first, without a tree: the tree pass would spend its time and
    // memory before it could tell.
    if (std::optional<detail::LimitBreach> breach = detail::FindLimitBreach(bytes, options.limits)) {
      RecordFirstError(report, std::move(breach->reason), breach->line);
      RaiseParseError(report, bytes);
    }
  }
  detail::SilenceGenericErrors();
  // The context parses the caller's bytes in memory; they must stay alive until xmlParseDocument
  // returns.
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(
      xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
  if (!parser) throw std::bad_alloc();
  // Never NOENT or DTDLOAD: no entity is substituted and nothing is loaded.
  int flags = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  // SAX1 routes start tags through startElement with their attributes in written order, which
  // OnStartElementKeepingOrder needs.
  if (options.keepAttributeOrder) flags |= XML_PARSE_SAX1;
  xmlCtxtUseOptions(parser.get(), flags);
  // The callbacks find the report through `_private`; `parser` is declared after `report`, so the
  // context is freed before the report goes away.
  parser->_private = &report;
  parser->sax->serror = OnStructuredError;
  parser->sax->internalSubset = OnInternalSubset;
  if (options.keepAttributeOrder) parser->sax->startElement = OnStartElementKeepingOrder;

  xmlParseDocument(parser.get());
  // The tree is owned at once, so a failed parse that still built a partial tree frees it when
  // RaiseParseError throws.
  std::unique_ptr<xmlDoc, DocFree> doc(parser->myDoc);
  parser->myDoc = nullptr;
  if (!report.failed && !parser->wellFormed) {
    // SAX1 parsing reports through the context only.
    const xmlError& last = parser->lastError;
    RecordFirstError(report, last.message ? last.message : "XML parse error", last.line);
  }
  if (report.failed || !doc) RaiseParseError(report, bytes);

  DropBlankText(doc.get());
  // Drops the empty tree made by the default constructor and adopts the parsed one.
  xmlFreeDoc(result.state_->doc);
  result.state_->doc = doc.release();
  // The parsed tree gets a fresh `_private`, so it is pointed at the same counter that stamped it
  // during the parse.
  result.state_->doc->_private = &result.state_->order;
  return result;
}

// A moved-from document holds no State.
XmlDocument::XmlDocument(XmlDocument&& other) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept = default;
XmlDocument::~XmlDocument() = default;

XmlNode XmlDocument::AsNode() const { return Wrap(state_->doc); }

XmlNode XmlDocument::DocumentElement() const { return Wrap(xmlDocGetRootElement(state_->doc)); }

XmlNode XmlDocument::CreateDocumentElement(std::string_view qualifiedName, std::string_view namespaceURI) {
  if (DocumentElement()) throw std::logic_error("XML: the document element exists already");
  size_t colon = qualifiedName.find(':');
  // "SOAP-ENV:Envelope" gives local "Envelope" and prefix "SOAP-ENV"; a name without a colon is
  // all local part.
  std::string local(colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1));
  xmlNode* e = xmlNewDocNode(state_->doc, nullptr, X(local.c_str()), nullptr);
  if (e == nullptr) throw std::bad_alloc();
  xmlDocSetRootElement(state_->doc, e);
  if (!namespaceURI.empty()) {
    std::string prefix(colon == std::string_view::npos ? "" : qualifiedName.substr(0, colon));
    XmlNode root = Wrap(e);
    root.DeclareNamespace(prefix, namespaceURI);
    // The declaration is made on the element first, then the element is bound to the head of its
    // declaration list.
    xmlSetNs(e, e->nsDef);
  }
  return Wrap(e);
}

std::string XmlDocument::Serialize(const XmlSerializeOptions& options) const {
  std::string out;
  // Reserves from the size estimate kept in DocState, so the output string rarely has to grow
  // while writing.
  out.reserve(state_->order.textEstimate + 64);
  detail::WriteDocument(out, state_->doc, state_->encoding, options.indent);
  return out;
}

}  // namespace glossix::xml
