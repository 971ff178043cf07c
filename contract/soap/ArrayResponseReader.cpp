// The streaming reader of array responses. It follows the tree reader's rules
// (ReadResponse, SoapReader) step by step for the shapes it takes, and gives
// up on everything else, so that both readers always agree.
#include "contract/soap/ArrayResponseReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contract/CodePage.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"
#include "contract/TextUtil.h"
#include "contract/xml/XmlStream.h"

namespace glossix::soap {
namespace {

constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
// Longer field texts are left to the tree reader, whose parser limits the length of text nodes.
constexpr size_t kMaxFieldText = size_t{1} << 20;

bool IsXmlBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

std::optional<std::string_view> PlainAttribute(const xml::XmlStreamElement& e, std::string_view localName) {
  for (const xml::XmlStreamAttribute& a : e.attributes)
    if (a.namespaceURI.empty() && a.localName == localName) return a.value;
  return std::nullopt;
}

std::optional<std::string_view> AttributeNS(const xml::XmlStreamElement& e, std::string_view uri,
                                            std::string_view localName) {
  for (const xml::XmlStreamAttribute& a : e.attributes)
    if (!a.namespaceURI.empty() && a.namespaceURI == uri && a.localName == localName) return a.value;
  return std::nullopt;
}

// SoapReader::HasNilAttribute.
bool HasNilAttribute(const xml::XmlStreamElement& e) {
  for (const char* name : {"nil", "NULL"}) {
    std::optional<std::string_view> v = AttributeNS(e, kXsiNamespace, name);
    if (v && (*v == "1" || SameTextAscii(*v, "true"))) return true;
  }
  return false;
}

// The `href` that SoapReader::Resolve follows: present and not empty.
std::optional<std::string_view> Reference(const xml::XmlStreamElement& e) {
  std::optional<std::string_view> href = PlainAttribute(e, "href");
  if (href && href->empty()) return std::nullopt;
  return href;
}

// The number of an `id` (or of an `href` after its "#") written as the
// writers number them: decimal, from 1, without leading zeros, at most
// `limit`; 0 for any other text, which is then looked up by name. The same
// text always gives the same answer, so an id and its references meet.
int64_t Numbered(std::string_view text, int64_t limit) {
  if (text.empty() || text.size() > 9 || text.front() < '1' || text.front() > '9') return 0;
  int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= limit ? number : 0;
}

class Reader : public xml::XmlStreamHandler {
 public:
  // `messageSize`: the bytes of the message, which bound the numbers of its
  // elements (each takes more than 16 bytes), and so the tables by number.
  Reader(const TypeInfo& itemType, std::vector<std::string> returnNames, size_t messageSize)
      : itemType_(itemType), returnNames_(std::move(returnNames)), numberLimit_(static_cast<int64_t>(messageSize / 16)) {}

  // The array after a successful parse; nullopt when the message is not one this reader takes.
  std::optional<Value> Result();

  bool StartElement(const xml::XmlStreamElement& e) override;
  bool EndElement() override;
  bool Text(std::string_view text) override;
  bool OtherNode(xml::XmlNodeKind) override { return skipDepth_ > 0 || frames_.empty() || frames_.back().role != Role::Field; }

 private:
  // What an open element is to the reader. Skipped subtrees take no frame.
  enum class Role { Envelope, Body, Message, Array, NilArray, Target, Field };
  struct Frame {
    Role role;
    size_t namespaces;  // size of namespaces_ before the element's declarations
  };
  // The levels whose element children `href` finds, searched in this order.
  enum Level { kResponseLevel, kBodyLevel, kEnvelopeLevel, kLevels };
  // An element of the response element that may hold the result, with its
  // entries: kEmptyEntry, a numbered reference ("#12": 12), or -2 - i for the
  // reference named by hrefs[i].
  static constexpr int64_t kEmptyEntry = -1;
  struct Candidate {
    bool present = false;
    bool nil = false;
    std::vector<int64_t> entries;
    std::vector<std::string> hrefs;
  };
  // The targets of one level: the first element of each `id`, the numbered
  // ones by number, the others by "#id".
  struct Targets {
    std::vector<RecordPtr> numbered;
    std::unordered_map<std::string, RecordPtr> named;
  };

  bool Open(Role role) {
    frames_.push_back({role, mark_});
    return true;
  }
  bool Skip() {
    namespaces_.resize(mark_);
    skipDepth_ = 1;
    return true;
  }
  // The namespace of `prefix` in scope; the view lasts while the declaring element is open.
  std::optional<std::string_view> LookupNamespace(std::string_view prefix) const;
  bool NamedAsResult(std::string_view localName) const;
  bool StartTarget(const xml::XmlStreamElement& e, std::string_view id, Level level);
  bool StartField(const xml::XmlStreamElement& e);
  bool EndField();
  const TypeInfo* RecordClassFor(const xml::XmlStreamElement& e);
  bool TakesClass(const TypeInfo& cls);

  const TypeInfo& itemType_;
  const std::vector<std::string> returnNames_;
  const int64_t numberLimit_;
  std::vector<Frame> frames_;
  std::vector<std::pair<std::string, std::string>> namespaces_;  // prefix, namespace; innermost last
  size_t mark_ = 0;       // namespaces_ before the element being started
  int skipDepth_ = 0;     // elements open inside a skipped subtree
  bool bodySeen_ = false;
  bool messageSeen_ = false;
  int messageChildren_ = 0;
  Candidate first_, named_;  // the response element's first child; its first child named as a result
  bool namedIsFirst_ = false;
  Candidate* array_ = nullptr;  // the candidate being read
  Targets targets_[kLevels];
  // The record being read, and where it goes: a number, or else a name.
  RecordPtr record_;
  Level level_ = kResponseLevel;
  int64_t number_ = 0;
  std::string key_;
  std::vector<bool> fieldSeen_;
  const FieldInfo* field_ = nullptr;
  bool fieldNil_ = false;
  std::string text_;
  std::map<std::pair<std::string, std::string>, const TypeInfo*> typeCache_;
  const std::pair<const std::pair<std::string, std::string>, const TypeInfo*>* lastType_ = nullptr;
  std::map<const TypeInfo*, bool> takenClasses_;
};

std::optional<std::string_view> Reader::LookupNamespace(std::string_view prefix) const {
  if (prefix == "xml") return kXmlNamespace;
  for (auto it = namespaces_.rbegin(); it != namespaces_.rend(); ++it)
    if (it->first == prefix) return it->second;
  return std::nullopt;
}

bool Reader::NamedAsResult(std::string_view localName) const {
  for (const std::string& name : returnNames_)
    if (SameTextAscii(localName, name)) return true;
  return false;
}

// SoapReader::XsiType and RecordClassFor.
const TypeInfo* Reader::RecordClassFor(const xml::XmlStreamElement& e) {
  std::string_view ns, name;
  if (e.localName == "Array" && e.namespaceURI == kSoapEncNamespace) {
    ns = kSoapEncNamespace;
    name = "Array";
  } else {
    std::optional<std::string_view> value = AttributeNS(e, kXsiNamespace, "type");
    for (const char* other : {kXsi1999Namespace, kXsi2000Namespace, kXsiNamespace})
      if (!value) value = AttributeNS(e, other, "type");
    if (!value) value = PlainAttribute(e, "type");
    if (!value) return &itemType_;
    size_t colon = value->find(':');
    if (colon == std::string_view::npos) {
      name = *value;
    } else {
      ns = LookupNamespace(value->substr(0, colon)).value_or("");
      name = value->substr(colon + 1);
    }
  }
  // Every element of a list names the same type: the last answer is kept.
  if (!lastType_ || lastType_->first.first != ns || lastType_->first.second != name) {
    auto key = std::make_pair(std::string(ns), std::string(name));
    auto [it, fresh] = typeCache_.try_emplace(key, nullptr);
    if (fresh) it->second = RemTypeRegistry().TypeByXmlName(key.first, key.second);
    lastType_ = &*it;
  }
  const TypeInfo* found = lastType_->second;
  if (found && found->kind == TypeKind::Record && found->create && InheritsFrom(found, &itemType_)) return found;
  return &itemType_;
}

// A class whose records this reader makes: scalar fields with names of their own.
bool Reader::TakesClass(const TypeInfo& cls) {
  auto [it, fresh] = takenClasses_.try_emplace(&cls, false);
  if (!fresh) return it->second;
  bool takes = cls.kind == TypeKind::Record && cls.create != nullptr;
  for (size_t i = 0; takes && i < cls.fields.size(); ++i) {
    TypeKind kind = cls.fields[i].type->kind;
    takes = kind == TypeKind::Integer || kind == TypeKind::Boolean || kind == TypeKind::String ||
            kind == TypeKind::WideString;
    for (size_t j = 0; takes && j < i; ++j) takes = cls.fields[j].name != cls.fields[i].name;
  }
  return it->second = takes;
}

bool Reader::StartTarget(const xml::XmlStreamElement& e, std::string_view id, Level level) {
  if (id.empty()) return false;  // the tree reader makes a new record for each reference to it
  // Only the first element with an id counts.
  Targets& targets = targets_[level];
  number_ = Numbered(id, numberLimit_);
  if (number_ > 0) {
    auto slot = static_cast<size_t>(number_);
    if (slot < targets.numbered.size() && targets.numbered[slot]) return Skip();
  } else {
    key_.clear();
    key_.push_back('#');
    key_.append(id);
    if (targets.named.count(key_) != 0) return Skip();
  }
  const TypeInfo* cls = RecordClassFor(e);
  if (!TakesClass(*cls)) return false;
  record_ = cls->create();
  level_ = level;
  fieldSeen_.assign(cls->fields.size(), false);
  return Open(Role::Target);
}

bool Reader::StartField(const xml::XmlStreamElement& e) {
  const std::vector<FieldInfo>& fields = record_->ClassType().fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fieldSeen_[i] || fields[i].name != e.localName) continue;
    fieldSeen_[i] = true;
    if (Reference(e)) return false;  // a field's text elsewhere: the tree reader follows it
    field_ = &fields[i];
    fieldNil_ = HasNilAttribute(e);
    text_.clear();
    return Open(Role::Field);
  }
  return Skip();  // a child that matches no field is passed over
}

// SoapReader::ReadScalar for a field: the text of its single text child (none
// when it held only whitespace), not trimmed.
bool Reader::EndField() {
  const std::string_view text = fieldNil_ || IsXmlBlank(text_) ? std::string_view() : std::string_view(text_);
  Value value;
  switch (field_->type->kind) {
    case TypeKind::Integer: {
      std::optional<int32_t> number = ParseInt32(text);
      if (!number) return false;  // the tree reader raises the conversion error
      value = *number;
      break;
    }
    case TypeKind::Boolean: {
      std::string t = Trim(text);
      if (t == "1" || SameTextAscii(t, "true")) {
        value = true;
      } else if (t == "0" || SameTextAscii(t, "false")) {
        value = false;
      } else {
        return false;
      }
      break;
    }
    case TypeKind::String:
      value = Utf8ToAnsi(text);
      break;
    default:
      value = Utf8ToWide(text);
      break;
  }
  field_->set(*record_, value);
  return true;
}

bool Reader::StartElement(const xml::XmlStreamElement& e) {
  if (skipDepth_ > 0) {
    ++skipDepth_;
    return true;
  }
  mark_ = namespaces_.size();
  for (const xml::XmlStreamNamespace& d : e.declarations)
    namespaces_.emplace_back(std::string(d.prefix), std::string(d.namespaceURI));
  std::optional<std::string_view> id = PlainAttribute(e, "id");

  if (frames_.empty()) {
    // The envelope: the one element of the document level.
    if (e.localName != "Envelope" || e.namespaceURI != kSoapEnvNamespace || id) return false;
    return Open(Role::Envelope);
  }
  switch (frames_.back().role) {
    case Role::Envelope:
      if (e.localName == "Header") return false;  // header entries are the tree reader's
      if (e.localName == "Body") {
        if (bodySeen_ || id) return false;
        bodySeen_ = true;
        return Open(Role::Body);
      }
      return id ? StartTarget(e, *id, kEnvelopeLevel) : Skip();
    case Role::Body:
      if (messageSeen_) return id ? StartTarget(e, *id, kBodyLevel) : Skip();
      messageSeen_ = true;
      if (e.localName == "Fault" || id) return false;
      return Open(Role::Message);
    case Role::Message: {
      const bool first = ++messageChildren_ == 1;
      const bool named = !named_.present && NamedAsResult(e.localName);
      if (!first && !named) return id ? StartTarget(e, *id, kResponseLevel) : Skip();
      if (first && !named && id) {
        // A multi-reference element before the result; it would be the
        // result only as the one child, which Result() leaves to the tree reader.
        return StartTarget(e, *id, kResponseLevel);
      }
      if (id || Reference(e)) return false;
      array_ = first ? &first_ : &named_;
      array_->present = true;
      if (first && named) namedIsFirst_ = named_.present = true;
      array_->nil = HasNilAttribute(e);
      return Open(array_->nil ? Role::NilArray : Role::Array);
    }
    case Role::Array: {
      // An entry: empty, or a reference to a multi-reference element.
      if (HasNilAttribute(e)) {
        array_->entries.push_back(kEmptyEntry);
      } else if (std::optional<std::string_view> href = Reference(e)) {
        const int64_t number =
            href->size() > 1 && href->front() == '#' ? Numbered(href->substr(1), numberLimit_) : 0;
        if (number > 0) {
          array_->entries.push_back(number);
        } else {
          array_->entries.push_back(-2 - static_cast<int64_t>(array_->hrefs.size()));
          array_->hrefs.emplace_back(*href);
        }
      } else {
        return false;  // an inline record or an empty entry: the tree reader's
      }
      return Skip();
    }
    case Role::NilArray:
      return Skip();
    case Role::Target:
      return StartField(e);
    case Role::Field:
      return false;  // markup in a field's text
  }
  return false;
}

bool Reader::EndElement() {
  if (skipDepth_ > 0) {
    --skipDepth_;
    return true;
  }
  const Frame frame = frames_.back();
  frames_.pop_back();
  namespaces_.resize(frame.namespaces);
  if (frame.role == Role::Field) return EndField();
  if (frame.role == Role::Target) {
    Targets& targets = targets_[level_];
    if (number_ > 0) {
      auto slot = static_cast<size_t>(number_);
      if (targets.numbered.size() <= slot) targets.numbered.resize(slot + 1);
      targets.numbered[slot] = std::move(record_);
    } else {
      targets.named.emplace(std::move(key_), std::move(record_));
    }
  }
  return true;
}

bool Reader::Text(std::string_view text) {
  if (skipDepth_ > 0 || frames_.empty() || frames_.back().role != Role::Field) return true;
  text_.append(text);
  return text_.size() <= kMaxFieldText;
}

std::optional<Value> Reader::Result() {
  // ReadResponse's FindResultElement: the only child, or the first named as a result.
  const Candidate* result = messageChildren_ == 1 ? &first_ : namedIsFirst_ ? &first_ : &named_;
  if (!messageSeen_ || !result->present) return std::nullopt;
  ValueArray items;
  if (result->nil) return Value{std::move(items)};
  items.reserve(result->entries.size());
  for (int64_t entry : result->entries) {
    if (entry == kEmptyEntry) {
      items.emplace_back(RecordPtr());
      continue;
    }
    // ReadRecord's search: the response element's children, the body's, the envelope's.
    const RecordPtr* found = nullptr;
    for (const Targets& targets : targets_) {
      if (entry > 0) {
        auto slot = static_cast<size_t>(entry);
        if (slot < targets.numbered.size() && targets.numbered[slot]) found = &targets.numbered[slot];
      } else {
        auto it = targets.named.find(result->hrefs[static_cast<size_t>(-2 - entry)]);
        if (it != targets.named.end()) found = &it->second;
      }
      if (found) break;
    }
    if (!found) return std::nullopt;  // an entry that is its own record: the tree reader's
    items.emplace_back(*found);
  }
  return Value{std::move(items)};
}

std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  for (size_t start = 0; start <= names.size();) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    if (end > start) out.push_back(names.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::optional<Value> ReadRecordArrayResponse(std::string_view bytes, const InterfaceInfo& intf,
                                             const MethodInfo& method) {
  if (method.result == nullptr || method.result->kind != TypeKind::Array || method.result->elementType == nullptr ||
      method.result->elementType->kind != TypeKind::Record)
    return std::nullopt;
  Reader reader(*method.result->elementType, SplitNames(InvRegistry().GetReturnNames(intf)), bytes.size());
  if (!xml::StreamDocument(bytes, reader)) return std::nullopt;
  return reader.Result();
}

}  // namespace glossix::soap
