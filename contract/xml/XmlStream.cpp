// StreamDocument over libxml2's SAX2 push parser, with the parse options of
// XmlDocument::Parse, no tree builder behind it and no copy of the input.
#include "contract/xml/XmlStream.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "contract/xml/XmlLibxml.h"

namespace glossix::xml {
namespace {

using detail::View;

constexpr size_t kPiece = 64 * 1024;

struct ParserFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// The parse under way, kept on the parser context's `_private`.
struct StreamState {
  StreamState(XmlStreamHandler& h, xmlParserCtxt* p) : handler(h), parser(p) {}
  XmlStreamHandler& handler;
  xmlParserCtxt* parser;
  bool failed = false;
  std::vector<XmlStreamNamespace> declarations;
  std::vector<XmlStreamAttribute> attributes;
  std::vector<std::string> decoded;  // attribute values that needed decoding, for one element
};

StreamState& StateOf(void* ctx) { return *static_cast<StreamState*>(static_cast<xmlParserCtxt*>(ctx)->_private); }

void Fail(StreamState& state) {
  state.failed = true;
  xmlStopParser(state.parser);
}

void Report(StreamState& state, bool goOn) {
  if (!goOn) Fail(state);
}

std::string_view Span(const xmlChar* begin, const xmlChar* end) {
  return std::string_view(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
}

// Without entity substitution the parser hands an "&" of an attribute value on
// as "&#38;" (the tree builder decodes it); the value is given decoded here.
std::string DecodeAmpersands(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    if (value.compare(i, 5, "&#38;") == 0) {
      out += '&';
      i += 5;
    } else {
      out += value[i++];
    }
  }
  return out;
}

void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                    const xmlChar** attributes) {
  StreamState& state = StateOf(ctx);
  if (state.failed) return;
  state.declarations.clear();
  for (int i = 0; i < namespaceCount; ++i)
    state.declarations.push_back({View(namespaces[2 * i]), View(namespaces[2 * i + 1])});
  state.attributes.clear();
  state.decoded.clear();
  state.decoded.reserve(static_cast<size_t>(attributeCount));  // views into it must stay put
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** a = attributes + 5 * i;
    std::string_view value = Span(a[3], a[4]);
    if (value.find('&') != std::string_view::npos) {
      state.decoded.push_back(DecodeAmpersands(value));
      value = state.decoded.back();
    }
    state.attributes.push_back({View(a[0]), View(a[1]), View(a[2]), value});
  }
  XmlStreamElement element{View(localName), View(prefix), View(uri), state.declarations, state.attributes};
  Report(state, state.handler.StartElement(element));
}

void OnEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  StreamState& state = StateOf(ctx);
  if (!state.failed) Report(state, state.handler.EndElement());
}

void OnCharacters(void* ctx, const xmlChar* text, int length) {
  StreamState& state = StateOf(ctx);
  if (!state.failed) Report(state, state.handler.Text(Span(text, text + length)));
}

void OnCData(void* ctx, const xmlChar*, int) {
  StreamState& state = StateOf(ctx);
  if (!state.failed) Report(state, state.handler.OtherNode(XmlNodeKind::CData));
}

void OnComment(void* ctx, const xmlChar*) {
  StreamState& state = StateOf(ctx);
  if (!state.failed) Report(state, state.handler.OtherNode(XmlNodeKind::Comment));
}

void OnProcessingInstruction(void* ctx, const xmlChar*, const xmlChar*) {
  StreamState& state = StateOf(ctx);
  if (!state.failed) Report(state, state.handler.OtherNode(XmlNodeKind::ProcessingInstruction));
}

// A reference to an entity that is not substituted: none can be declared, as
// a document type declaration is refused.
void OnReference(void* ctx, const xmlChar*) { Fail(StateOf(ctx)); }

// A document type declaration ends the parse, as XmlDocument::Parse refuses it.
void OnInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { Fail(StateOf(ctx)); }

void OnStructuredError(void* ctx, xmlError* error) {
  if (error != nullptr && error->level >= XML_ERR_ERROR) Fail(StateOf(ctx));
}

}  // namespace

bool StreamDocument(std::string_view bytes, XmlStreamHandler& handler) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  detail::SilenceGenericErrors();
  // A push parser, given the bytes piece by piece, holds only the part it has
  // not read yet; a memory parser would copy them all first. The first four
  // bytes tell the encoding, as they do to XmlDocument::Parse.
  const size_t head = std::min<size_t>(bytes.size(), 4);
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(
      xmlCreatePushParserCtxt(nullptr, nullptr, bytes.data(), static_cast<int>(head), nullptr));
  if (!parser) throw std::bad_alloc();
  // Never NOENT or DTDLOAD: no entity is substituted and nothing is loaded.
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Only these callbacks: no tree is built.
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = OnStartElement;
  sax.endElementNs = OnEndElement;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.cdataBlock = OnCData;
  sax.comment = OnComment;
  sax.processingInstruction = OnProcessingInstruction;
  sax.reference = OnReference;
  sax.internalSubset = OnInternalSubset;
  sax.serror = OnStructuredError;
  *parser->sax = sax;
  StreamState state(handler, parser.get());
  parser->_private = &state;

  for (size_t at = head; at < bytes.size() && !state.failed; at += kPiece) {
    const size_t piece = std::min(kPiece, bytes.size() - at);
    xmlParseChunk(parser.get(), bytes.data() + at, static_cast<int>(piece), 0);
  }
  if (!state.failed) xmlParseChunk(parser.get(), nullptr, 0, 1);
  if (parser->myDoc != nullptr) {  // no builder runs, but a parser may make one all the same
    xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
  }
  return !state.failed && parser->wellFormed;
}

}  // namespace glossix::xml
