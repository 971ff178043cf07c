// The counting pass of a parse under limits. libxml2's push parser reads the
// bytes piece by piece with no tree behind it, so the counts are of the text
// as the tree pass decodes it, in whatever encoding it came. libxml2 reads a
// start tag only once it is whole and then compares its attributes pairwise,
// so one tag with many attributes costs time in the square of their number:
// a start tag still unfinished after a piece is counted as it stands, and
// the pass stops there once it is over the bound.
#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <memory>

#include "contract/xml/XmlLibxml.h"

namespace glossix::xml::detail {
namespace {

// Each piece can complete at most a few thousand attributes unseen; their
// pairwise check stays in the milliseconds.
constexpr size_t kPiece = 64 * 1024;

struct ParserFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// The start tag the parser waits on, read so far.
struct UnfinishedTag {
  size_t start = 0;  // offset of its "<" in the decoded text
  size_t read = 0;   // bytes from the "<" on that have been counted
  size_t attributes = 0;
  xmlChar quote = 0;  // the quote of the attribute value being read, 0 outside one
};

// The pass under way, kept on the parser context's `_private`.
struct Counter {
  Counter(const XmlParseLimits& l, xmlParserCtxt* p) : limits(l), parser(p) {}
  const XmlParseLimits& limits;
  xmlParserCtxt* parser;
  size_t nodes = 0;  // elements, attributes, comments, processing instructions
  std::optional<UnfinishedTag> tag;
  std::optional<LimitBreach> breach;
};

Counter& CounterOf(void* ctx) { return *static_cast<Counter*>(static_cast<xmlParserCtxt*>(ctx)->_private); }

bool Over(size_t count, size_t limit) { return limit > 0 && count > limit; }

void Breach(Counter& counter, std::string reason) {
  counter.breach = LimitBreach{std::move(reason), xmlSAX2GetLineNumber(counter.parser)};
  xmlStopParser(counter.parser);
}

void BreachAttributes(Counter& counter) {
  Breach(counter, "The message has more than " + std::to_string(counter.limits.maxAttributesPerElement) +
                      " attributes on one element");
}

// Counts `n` nodes that the tree pass would build beside its text:
// elements, their attributes, comments, processing instructions. Answers
// whether the message is still within the bound.
bool CountNodes(Counter& counter, size_t n) {
  if (counter.breach) return false;
  counter.nodes += n;
  if (!Over(counter.nodes, counter.limits.maxElementsPerMessage)) return true;
  Breach(counter, "The message has more than " + std::to_string(counter.limits.maxElementsPerMessage) +
                      " elements and attributes");
  return false;
}

void OnComment(void* ctx, const xmlChar*) { CountNodes(CounterOf(ctx), 1); }
void OnProcessingInstruction(void* ctx, const xmlChar*, const xmlChar*) { CountNodes(CounterOf(ctx), 1); }

void OnStartElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int namespaceCount,
                    const xmlChar**, int attributeCount, int, const xmlChar**) {
  Counter& counter = CounterOf(ctx);
  if (counter.breach) return;
  const size_t attributes = static_cast<size_t>(namespaceCount) + static_cast<size_t>(attributeCount);
  if (Over(attributes, counter.limits.maxAttributesPerElement)) {
    BreachAttributes(counter);
    return;
  }
  CountNodes(counter, 1 + attributes);
}

// The tree pass refuses a document type declaration here; so does this pass,
// without reading it, and leaves the answer to the tree pass.
void OnInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
}

// Reading goes on after errors: the tree pass reports them.
void IgnoreError(void*, xmlError*) {}

// Counts the attributes of the start tag the parser waits on, if any: each
// "=" outside a quoted value is one attribute or declaration. The part read
// before is not read again while the parser waits on the same tag.
void CountUnfinishedTag(Counter& counter) {
  const xmlParserInput* in = counter.parser->input;
  if (counter.parser->instate != XML_PARSER_START_TAG || in == nullptr || in->cur == nullptr ||
      in->cur >= in->end || *in->cur != '<') {
    counter.tag.reset();
    return;
  }
  const size_t start = static_cast<size_t>(in->consumed) + static_cast<size_t>(in->cur - in->base);
  if (!counter.tag || counter.tag->start != start) counter.tag = UnfinishedTag{start};
  UnfinishedTag& tag = *counter.tag;
  const xmlChar* end = in->end;
  for (const xmlChar* p = in->cur + tag.read; p < end; ++p) {
    if (tag.quote != 0) {
      if (*p == tag.quote) tag.quote = 0;
    } else if (*p == '"' || *p == '\'') {
      tag.quote = *p;
    } else if (*p == '=') {
      ++tag.attributes;
    } else if (*p == '>') {
      break;  // whole after all: the parser counts it when it reads it
    }
  }
  tag.read = static_cast<size_t>(end - in->cur);
  if (Over(tag.attributes, counter.limits.maxAttributesPerElement)) BreachAttributes(counter);
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Whether the parser reads `bytes` as UTF-8: no byte order mark but UTF-8's,
// a "<" first, no zero byte, and a declaration that names no encoding or
// UTF-8.
bool ReadAsUtf8(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.empty() || bytes.front() != '<' || bytes.find('\0') != std::string_view::npos) return false;
  if (!StartsWith(bytes, "<?xml")) return true;
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  const size_t name = declaration.find("encoding");
  if (name == std::string_view::npos) return true;
  std::string_view value = declaration.substr(name + 8);
  while (!value.empty() && (value.front() == ' ' || value.front() == '=' || value.front() == '"' ||
                            value.front() == '\'' || value.front() == '\t' || value.front() == '\r' ||
                            value.front() == '\n')) {
    value.remove_prefix(1);
  }
  static constexpr std::string_view kUtf8 = "utf-8";
  if (value.size() <= kUtf8.size() || (value[kUtf8.size()] != '"' && value[kUtf8.size()] != '\'')) return false;
  for (size_t i = 0; i < kUtf8.size(); ++i) {
    if ((value[i] | 0x20) != kUtf8[i]) return false;
  }
  return true;
}

// In UTF-8 every element, comment and processing instruction begins with a
// "<" byte, every attribute and namespace declaration holds a "=" byte, and
// no byte of a longer character is either: when those bytes alone keep
// within the limits, the counting pass cannot find a breach. A request is
// nearly always such a document, and this spares it a second parse.
bool MarkupKeepsWithinLimits(std::string_view bytes, const XmlParseLimits& limits) {
  if (!ReadAsUtf8(bytes)) return false;
  size_t opens = 0, equals = 0;
  for (char c : bytes) {
    opens += c == '<';
    equals += c == '=';
  }
  return !Over(equals, limits.maxAttributesPerElement) && !Over(opens + equals, limits.maxElementsPerMessage);
}

}  // namespace

std::optional<LimitBreach> FindLimitBreach(std::string_view bytes, const XmlParseLimits& limits) {
  if (MarkupKeepsWithinLimits(bytes, limits)) return std::nullopt;
  SilenceGenericErrors();
  // The first four bytes tell the encoding, as they do to the tree pass.
  const size_t head = std::min<size_t>(bytes.size(), 4);
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(
      xmlCreatePushParserCtxt(nullptr, nullptr, bytes.data(), static_cast<int>(head), nullptr));
  if (!parser) throw std::bad_alloc();
  // Never NOENT or DTDLOAD: no entity is substituted and nothing is loaded.
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER);
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = OnStartElement;
  sax.comment = OnComment;
  sax.processingInstruction = OnProcessingInstruction;
  sax.internalSubset = OnInternalSubset;
  sax.serror = IgnoreError;
  *parser->sax = sax;
  Counter counter(limits, parser.get());
  parser->_private = &counter;

  for (size_t at = head; at < bytes.size() && parser->instate != XML_PARSER_EOF; at += kPiece) {
    const size_t piece = std::min(kPiece, bytes.size() - at);
    xmlParseChunk(parser.get(), bytes.data() + at, static_cast<int>(piece), 0);
    if (!counter.breach && limits.maxAttributesPerElement > 0) CountUnfinishedTag(counter);
  }
  if (parser->instate != XML_PARSER_EOF) xmlParseChunk(parser.get(), nullptr, 0, 1);
  if (parser->myDoc != nullptr) {  // no builder runs, but a parser may make one all the same
    xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
  }
  return counter.breach;
}

}  // namespace glossix::xml::detail
