/*
 * Builds an outgoing SOAP envelope from typed values. The constructor declares the four standard
 * prefixes on the envelope and makes it root_. root_ receives namespace declarations for type
 * names and, under soSendMultiRefObj, the multi-reference elements that records are written to.
 * WriteValue dispatches to the scalar, record and array writers. Records are written either
 * inline, with cycle detection, or as id/href pairs numbered by nextRef_. Arrays of simple records
 * may take the text path, WriteRecordArrayAsText, which makes the same numbering and cache changes
 * at once but leaves producing the markup to Serialize through RecordArrayText.
 */
#include "contract/soap/SoapWriter.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"
#include "contract/TextUtil.h"

namespace glossix::soap {

SoapWriter::SoapWriter(const TSOAPConvertOptions& options, const std::string& encoding)
    : options_(options), doc_(encoding) {
  envelope_ = doc_.CreateDocumentElement("SOAP-ENV:Envelope", kSoapEnvNamespace);
  envelope_.DeclareNamespace("SOAP-ENV", kSoapEnvNamespace);
  envelope_.DeclareNamespace("xsd", kXsdNamespace);
  envelope_.DeclareNamespace("xsi", kXsiNamespace);
  envelope_.DeclareNamespace("SOAP-ENC", kSoapEncNamespace);
  // Until SetRoot is called, the envelope takes the type declarations and the multi-reference
  // elements.
  root_ = envelope_;
}

xml::XmlNode SoapWriter::AddBody() { return envelope_.AppendElement("SOAP-ENV:Body", kSoapEnvNamespace); }

std::string SoapWriter::GeneratePrefix(xml::XmlNode scope) {
  for (;;) {
    // nextPrefix_ is never reset, so generated prefixes run NS1, NS2 and so on across the whole
    // message, skipping any already declared in scope.
    std::string prefix = "NS" + std::to_string(nextPrefix_++);
    if (!scope.IsPrefixDeclared(prefix)) return prefix;
  }
}

xml::XmlNode SoapWriter::AddElementWithGeneratedPrefix(xml::XmlNode parent, const std::string& localName,
                                                       const std::string& namespaceURI) {
  std::optional<std::string> prefix = parent.FindPrefix(namespaceURI);
  if (!prefix) prefix = GeneratePrefix(parent);
  // An empty prefix found in scope means the namespace is the default one, so the name is written
  // unprefixed.
  std::string qname = prefix->empty() ? localName : *prefix + ":" + localName;
  return parent.AppendElement(qname, namespaceURI);
}

std::string SoapWriter::PrefixFor(const std::string& namespaceURI, xml::XmlNode scope, xml::XmlNode declareOn) {
  // The existing prefix is looked up in `scope`, but a new one is declared on `declareOn`, which
  // QualifiedTypeName makes the root for both.
  if (std::optional<std::string> found = scope.FindPrefix(namespaceURI)) return *found;
  std::string prefix = GeneratePrefix(scope);
  declareOn.DeclareNamespace(prefix, namespaceURI);
  return prefix;
}

const std::pair<std::string, std::string>& SoapWriter::XmlNameOf(const TypeInfo& type) {
  auto it = xmlNames_.find(&type);
  if (it != xmlNames_.end()) return it->second;
  auto name = RemTypeRegistry().XmlNameOf(type);
  // An unregistered type gets an empty namespace and its own type name.
  if (!name) name = std::pair<std::string, std::string>{"", type.name};
  return xmlNames_.emplace(&type, *name).first->second;
}

// The result is cached per type. For example, a type registered in a namespace not yet declared on
// the root gets NS1 declared there and becomes "NS1:TFoo". An empty namespace, or a
// default-namespace prefix, gives the bare name.
const std::string& SoapWriter::QualifiedTypeName(const TypeInfo& type) {
  auto cached = qualifiedTypeNames_.find(&type);
  if (cached != qualifiedTypeNames_.end()) return cached->second;
  const auto& [ns, name] = XmlNameOf(type);
  std::string qualified = name;
  if (!ns.empty()) {
    auto it = typePrefixes_.find(ns);
    // typePrefixes_ remembers the prefix chosen per namespace, so the root's scope is searched
    // only once per namespace.
    if (it == typePrefixes_.end()) it = typePrefixes_.emplace(ns, PrefixFor(ns, root_, root_)).first;
    if (!it->second.empty()) qualified = it->second + ":" + name;
  }
  return qualifiedTypeNames_.emplace(&type, std::move(qualified)).first->second;
}

void SoapWriter::SetXsiType(xml::XmlNode element, const std::string& typeName) {
  element.SetAttributeNS(kXsiNamespace, xsiTypeName_, typeName);
}

void SoapWriter::WriteValue(xml::XmlNode parent, const std::string& name, const TypeInfo& type, const Value& value) {
  switch (type.kind) {
    case TypeKind::Record: {
      const RecordPtr* record = std::get_if<RecordPtr>(&value);
      // A value that holds no RecordPtr is written as a nil record, and a value that holds no
      // array is written as an empty array.
      WriteRecord(parent, name, record ? *record : RecordPtr());
      return;
    }
    case TypeKind::Array: {
      static const ValueArray kNone;
      const ValueArray* items = std::get_if<ValueArray>(&value);
      WriteArray(parent, name, type, items ? *items : kNone);
      return;
    }
    default:
      WriteScalar(parent, name, type, value);
  }
}

void SoapWriter::WriteScalar(xml::XmlNode parent, const std::string& name, const TypeInfo& type, const Value& value) {
  xml::XmlNode element = parent.AppendElement(name);
  SetXsiType(element, QualifiedTypeName(type));
  switch (type.kind) {
    case TypeKind::Integer:
      // If the value holds the wrong alternative, an integer is written as "0", a boolean as
      // "false", and a string as an element with no text.
      if (const auto* i = std::get_if<int32_t>(&value)) element.SetText(std::to_string(*i));
      else element.SetText("0");
      break;
    case TypeKind::Boolean: {
      const auto* b = std::get_if<bool>(&value);
      element.SetText(b && *b ? "true" : "false");
      break;
    }
    case TypeKind::String:
      if (const auto* s = std::get_if<std::string>(&value)) element.SetText(AnsiToUtf8(*s));
      break;
    case TypeKind::WideString:
      if (const auto* w = std::get_if<std::u16string>(&value)) element.SetText(WideToUtf8(*w));
      break;
    default:
      break;
  }
}

void SoapWriter::WriteRecord(xml::XmlNode parent, const std::string& name, const RecordPtr& record) {
  if (!record) {
    // Null records are always written in place as nil, even when multi-references are on.
    parent.AppendElement(name).SetAttributeNS(kXsiNamespace, xsiPrefix_ + ":nil", "true");
    return;
  }
  const TypeInfo& cls = record->ClassType();
  if (cls.kind != TypeKind::Record)
    throw ESOAPDomConvertError("Conversion from class " + cls.name +
                               " to SOAP is not supported - SOAP classes must derive from TRemotable");
  // Without multi-references, a record reached twice is written twice, and a cycle raises an error
  // in WriteRecordInline.
  if (!options_.Has(soSendMultiRefObj)) {
    WriteRecordInline(parent, name, *record);
    return;
  }
  // A record already written reuses its id, so only the href element is added.
  auto known = multiRefs_.find(record.get());
  std::string ref;
  if (known != multiRefs_.end()) {
    ref = known->second;
  } else {
    // Numbers start at 1 and are shared with the text path through nextRef_.
    ref = std::to_string(nextRef_++);
    const std::string& typeName = QualifiedTypeName(cls);
    const std::string& ns = XmlNameOf(cls).first;
    // The element takes the namespace its prefix is declared for on the root.
    size_t colon = typeName.find(':');
    // The prefix is resolved on the root; if it is not found there, the registered namespace is
    // used.
    std::string declared = colon == std::string::npos ? ns : root_.LookupNamespace(typeName.substr(0, colon)).value_or(ns);
    xml::XmlNode multiRef = root_.AppendElement(typeName, declared);
    multiRef.SetAttribute("id", ref);
    SetXsiType(multiRef, typeName);
    // The entry is added before WriteFields, so a cycle back to this record finds its reference
    // instead of recursing.
    multiRefs_.emplace(record.get(), ref);
    WriteFields(multiRef, *record);
  }
  parent.AppendElement(name).SetAttribute("href", "#" + ref);
}

void SoapWriter::WriteRecordInline(xml::XmlNode parent, const std::string& name, const TRemotable& record) {
  // inlineInProgress_ holds the records on the current inline path, so meeting one again means a
  // cycle. It is erased afterwards, which allows the same record on separate branches.
  if (!inlineInProgress_.insert(&record).second)
    throw ESOAPDomConvertError(
        "Must enable multiref output for objects when serializing a graph of objects - (" +
        record.ClassType().name + ")");
  xml::XmlNode element = parent.AppendElement(name);
  SetXsiType(element, QualifiedTypeName(record.ClassType()));
  WriteFields(element, record);
  inlineInProgress_.erase(&record);
}

void SoapWriter::WriteFields(xml::XmlNode element, const TRemotable& record) {
  for (const FieldInfo& field : record.ClassType().fields)
    WriteValue(element, field.name, *field.type, field.get(record));
}

void SoapWriter::WriteArray(xml::XmlNode parent, const std::string& name, const TypeInfo& type,
                            const ValueArray& items) {
  xml::XmlNode element = parent.AppendElement(name);
  // arrayType is the item type's qualified name followed by the count. For example, three items of
  // NS1:TFoo give "NS1:TFoo[3]".
  SetXsiType(element, encPrefix_ + ":Array");
  const TypeInfo& itemType = type.elementType ? *type.elementType : TypeString();
  element.SetAttributeNS(kSoapEncNamespace, encPrefix_ + ":arrayType",
                         QualifiedTypeName(itemType) + "[" + std::to_string(items.size()) + "]");
  // The text path returns false before changing anything, and then the array is written node by
  // node.
  if (directRecordArrays_ && WriteRecordArrayAsText(element, itemType, items)) return;
  for (const Value& item : items) WriteValue(element, "item", itemType, item);
}

namespace {

bool IsScalar(const TypeInfo& type) {
  return type.kind == TypeKind::Integer || type.kind == TypeKind::Boolean || type.kind == TypeKind::String ||
         type.kind == TypeKind::WideString;
}

// True when `prefix` names `namespaceURI` (case aside, as element and
// attribute prefixes are matched) in scope of `node`.
bool PrefixInScopeFor(xml::XmlNode node, const std::string& prefix, const char* namespaceURI) {
  std::optional<std::string> declared = node.LookupNamespace(prefix);
  return declared && SameTextAscii(*declared, namespaceURI);
}

void AppendNumber(std::string& out, int32_t value) {
  // Sixteen bytes are enough for any int32; "-2147483648" is 11 characters.
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

// 8-bit text as the node-by-node writer leaves it: each byte through the code
// page (one character each, two UTF-8 bytes above 0x7F), the text node ending
// at the first NUL, escaped as the serializer escapes text. One pass.
void AppendAnsiAsText(std::string& out, std::string_view bytes) {
  size_t run = 0;
  auto flush = [&](size_t i) { out.append(bytes.data() + run, i - run); };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Printable ASCII other than &, < and > is copied in runs rather than byte by byte.
    if (b >= 0x20 && b < 0x80 && b != '&' && b != '<' && b != '>') continue;
    flush(i);
    run = i + 1;
    // A NUL ends the text, and the rest of the string is dropped.
    if (b == 0) return;
    // Each high byte maps to two bytes by its bit value. For example, 0xE9 becomes 0xC3 0xA9.
    if (b >= 0x80) {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    } else {
      // Control bytes and &, < and > are escaped one at a time.
      xml::AppendEscapedText(out, std::string_view(bytes.data() + i, 1));
    }
  }
  flush(bytes.size());
}

// The content and end tag of the scalar element `name` after its start tag up
// to the content (`open`, "<id xsi:type=\"xsd:int\""), as WriteScalar's
// element is serialized: no text node gives the short form.
void AppendScalar(std::string& out, const std::string& open, const std::string& name, const TypeInfo& type,
                  const Value& value) {
  out.append(open);
  // If nothing follows `open`, the element is closed short as "/>". That happens for empty or
  // mistyped strings, while integers and booleans always have content.
  const size_t start = out.size();
  switch (type.kind) {
    case TypeKind::Integer: {
      const auto* i = std::get_if<int32_t>(&value);
      out += '>';
      AppendNumber(out, i ? *i : 0);
      break;
    }
    case TypeKind::Boolean: {
      const auto* b = std::get_if<bool>(&value);
      out.append(b && *b ? ">true" : ">false");
      break;
    }
    case TypeKind::String: {
      const auto* s = std::get_if<std::string>(&value);
      if (s == nullptr || s->empty()) break;
      out += '>';
      AppendAnsiAsText(out, *s);
      break;
    }
    case TypeKind::WideString: {
      const auto* w = std::get_if<std::u16string>(&value);
      if (w == nullptr || w->empty()) break;
      std::string utf8 = WideToUtf8(*w);
      out += '>';
      // Wide text is cut at its first NUL, matching the 8-bit case.
      xml::AppendEscapedText(out, std::string_view(utf8).substr(0, utf8.find('\0')));
      break;
    }
    default:
      break;
  }
  if (out.size() == start) {
    out.append("/>");
    return;
  }
  out.append("</");
  out.append(name);
  out += '>';
}

}  // namespace

// What one array of records writes as text: the reference of each entry and
// the records whose multi-reference elements it adds, with the start tags of
// their classes. Made when the array is written, read when the message is
// serialized.
struct SoapWriter::RecordArrayText {
  struct ClassTags {
    const TypeInfo* cls = nullptr;
    std::string qualifiedName;           // "NS2:TExpression"
    std::string typeAttribute;           // "\" xsi:type=\"NS2:TExpression\""
    std::vector<std::string> fieldOpen;  // "<id xsi:type=\"xsd:int\""
  };
  std::string nilItem;             // "<item xsi:nil=\"true\"/>"
  std::vector<int32_t> refs;       // per entry: its reference number, 0 for an empty entry
  std::vector<std::pair<const TRemotable*, int32_t>> fresh;  // new multi-reference elements, in order
  std::vector<ClassTags> classes;  // in the order of their first new record

  const ClassTags& TagsOf(const TypeInfo& cls) const {
    for (const ClassTags& tags : classes)
      if (tags.cls == &cls) return tags;
    throw std::logic_error("SOAP writer: a record class without tags");
  }

  void WriteItems(std::string& out) const {
    for (int32_t ref : refs) {
      // Zero marks a null entry; real reference numbers start at 1.
      if (ref == 0) {
        out.append(nilItem);
        continue;
      }
      out.append("<item href=\"#");
      AppendNumber(out, ref);
      out.append("\"/>");
    }
  }

  void WriteRecord(std::string& out, const TRemotable& record, int32_t ref, const ClassTags& tags) const {
    out += '<';
    out.append(tags.qualifiedName).append(" id=\"");
    AppendNumber(out, ref);
    // typeAttribute begins with the quote that closes id, giving for example <NS2:TExpression
    // id="7" xsi:type="NS2:TExpression">.
    out.append(tags.typeAttribute);
    // A class without fields is written as an empty element.
    if (tags.cls->fields.empty()) {
      out.append("/>");
      return;
    }
    out += '>';
    for (size_t f = 0; f < tags.cls->fields.size(); ++f) {
      const FieldInfo& field = tags.cls->fields[f];
      AppendScalar(out, tags.fieldOpen[f], field.name, *field.type, field.get(record));
    }
    out.append("</").append(tags.qualifiedName).append(">");
  }

  void WriteRecords(std::string& out) const {
    const ClassTags* tags = nullptr;
    const size_t start = out.size();
    for (size_t i = 0; i < fresh.size(); ++i) {
      const auto& [record, ref] = fresh[i];
      // The tags are reused while consecutive records share a class.
      if (tags == nullptr || tags->cls != &record->ClassType()) tags = &TagsOf(record->ClassType());
      // Out of room: grow once to what the records so far foretell for the rest.
      if (out.capacity() - out.size() < 4096 && i > 0) {
        const size_t perRecord = (out.size() - start) / i + 1;
        out.reserve(out.size() + perRecord * (fresh.size() - i) * 9 / 8 + 4096);
      }
      WriteRecord(out, *record, ref, *tags);
    }
  }

  // The size of the records' text, foretold from the first few of them.
  size_t EstimateRecords() const {
    // Up to 64 records are written once and the result is scaled. For example, 64 records taking
    // 6,400 bytes with 1,000 fresh records foretell 100*1000*9/8+4096 = 116,596 bytes.
    const size_t sample = std::min<size_t>(fresh.size(), 64);
    if (sample == 0) return 0;
    std::string text;
    for (size_t i = 0; i < sample; ++i)
      WriteRecord(text, *fresh[i].first, fresh[i].second, TagsOf(fresh[i].first->ClassType()));
    return text.size() / sample * fresh.size() * 9 / 8 + 4096;
  }
};

SoapWriter::~SoapWriter() = default;

bool SoapWriter::WriteRecordArrayAsText(xml::XmlNode element, const TypeInfo& itemType, const ValueArray& items) {
  // The text path needs multi-references and a record item type; everything else goes node by
  // node.
  if (!options_.Has(soSendMultiRefObj) || itemType.kind != TypeKind::Record) return false;
  // Every entry a record of a record class whose fields are all scalars with
  // plain names; anything else (and the error for a class that is no record)
  // is left to the node-by-node writer.
  const TypeInfo* lastClass = nullptr;
  for (const Value& item : items) {
    const RecordPtr* record = std::get_if<RecordPtr>(&item);
    // Null entries need no checking. A class is checked again only when it differs from the
    // previous entry's.
    if (record == nullptr || !*record) continue;
    const TypeInfo& cls = (*record)->ClassType();
    if (&cls == lastClass) continue;
    // The class needs a registered namespace, so its qualified name carries a prefix.
    if (cls.kind != TypeKind::Record || XmlNameOf(cls).first.empty()) return false;
    for (const FieldInfo& field : cls.fields)
      if (!IsScalar(*field.type) || field.name.find(':') != std::string::npos) return false;
    lastClass = &cls;
  }
  // The items and the multi-reference elements need no declaration of their
  // own: "xsi" is in scope for its namespace and no default namespace is.
  for (xml::XmlNode scope : {element, root_}) {
    // Both the array element and the root must bind the xsi prefix to the xsi namespace and have
    // no non-empty default namespace. The raw markup uses unprefixed item and field names.
    if (!PrefixInScopeFor(scope, xsiPrefix_, kXsiNamespace)) return false;
    std::optional<std::string> defaultNamespace = scope.LookupNamespace("");
    if (defaultNamespace && !defaultNamespace->empty()) return false;
  }

  // Reference numbers, type names and the writer's lists change here, in the
  // order the node-by-node writer changes them; the text is written later.
  auto text = std::make_shared<RecordArrayText>();
  text->nilItem = "<item " + xsiPrefix_ + ":nil=\"true\"/>";
  auto addTagsOnce = [&](const TypeInfo& cls) {
    for (const RecordArrayText::ClassTags& known : text->classes)
      if (known.cls == &cls) return;
    RecordArrayText::ClassTags tags;
    tags.cls = &cls;
    tags.qualifiedName = QualifiedTypeName(cls);
    tags.typeAttribute = "\" " + xsiTypeName_ + "=\"";
    xml::AppendEscapedAttribute(tags.typeAttribute, tags.qualifiedName);
    tags.typeAttribute += '"';
    for (const FieldInfo& field : cls.fields) {
      std::string open = "<" + field.name + " " + xsiTypeName_ + "=\"";
      // QualifiedTypeName runs here, in the same order as on the node path, so any prefixes it
      // declares on the root come out the same.
      xml::AppendEscapedAttribute(open, QualifiedTypeName(*field.type));
      open += '"';
      tags.fieldOpen.push_back(std::move(open));
    }
    text->classes.push_back(std::move(tags));
  };
  text->refs.reserve(items.size());
  multiRefs_.reserve(multiRefs_.size() + items.size());
  for (const Value& item : items) {
    const RecordPtr* record = std::get_if<RecordPtr>(&item);
    if (record == nullptr || !*record) {
      text->refs.push_back(0);
      continue;
    }
    // A record already written, whether by an earlier array or by the node path, reuses its stored
    // number, turned back into an integer.
    auto [known, fresh] = multiRefs_.try_emplace(record->get());
    if (!fresh) {
      text->refs.push_back(std::stoi(known->second));
      continue;
    }
    // Taking the number and adding the record to multiRefs_ now means later writes see it at once,
    // even though its markup is made only at Serialize.
    const int32_t ref = nextRef_++;
    known->second = std::to_string(ref);
    addTagsOnce((*record)->ClassType());
    text->fresh.emplace_back(record->get(), ref);
    text->refs.push_back(ref);
  }
  if (!text->refs.empty())
    element.AppendMarkup([text](std::string& out) { text->WriteItems(out); }, text->refs.size() * 24);
  if (!text->fresh.empty())
    root_.AppendMarkup([text](std::string& out) { text->WriteRecords(out); }, text->EstimateRecords());
  return true;
}

}  // namespace glossix::soap
