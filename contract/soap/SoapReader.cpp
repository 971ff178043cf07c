/*
 * Reads typed values out of a received SOAP body. ReadValue dispatches on the type's kind to the
 * record, array or scalar reader, and each of these follows href references through Resolve.
 * Resolve searches the id attributes of root_'s children, then of each ancestor, indexing each
 * level once in idIndex_. Records reached through the same id are made once and shared through
 * records_, and registry lookups by xsi:type are cached in typeCache_. One reader therefore serves
 * exactly one message, and record nesting counted in depth_ is capped at kMaxValueDepth.
 */
#include "contract/soap/SoapReader.h"

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"
#include "contract/TextUtil.h"

namespace glossix::soap {

namespace {
// Records nest only through their fields; deeper than this is no message of ours.
constexpr int kMaxValueDepth = 64;
}  // namespace

int32_t ReadInteger(const std::string& text) {
  if (std::optional<int32_t> v = ParseInt32(text)) return *v;
  // The error shows the offending text converted to 8-bit.
  throw EConvertError("'" + Utf8ToAnsi(text) + "' is not a valid integer value");
}

bool SoapReader::HasNilAttribute(xml::XmlNode element) {
  // Both spellings are checked in the 2001 instance namespace only. The value "1", or "true" in
  // any ASCII case, counts as nil; "0", "false" or a missing attribute do not.
  for (const char* name : {"nil", "NULL"}) {
    std::optional<std::string> v = element.AttributeNS(kXsiNamespace, name);
    if (v && (*v == "1" || SameTextAscii(*v, "true"))) return true;
  }
  return false;
}

bool SoapReader::IsNull(xml::XmlNode element) {
  // An element with no children and no non-empty href is null. For example, <x/> is null but <x
  // href="#1"/> is not.
  return HasNilAttribute(element) ||
         (!element.HasChildNodes() && element.Attribute("href").value_or("").empty());
}

std::string SoapReader::TextOf(xml::XmlNode element) {
  xml::XmlNode first = element.FirstChild();
  // A single text or CDATA child gives its text. Mixed or element content falls back to the
  // children's XML text, so nested markup is kept.
  if (first && !first.NextSibling() &&
      (first.Kind() == xml::XmlNodeKind::Text || first.Kind() == xml::XmlNodeKind::CData))
    return first.Text();
  return element.ChildrenXmlText();
}

std::optional<std::pair<std::string, std::string>> SoapReader::XsiType(xml::XmlNode element) {
  // A SOAP-ENC:Array element is treated as an array type whatever its attributes say.
  if (element.LocalName() == "Array" && element.NamespaceURI() == kSoapEncNamespace)
    return std::pair<std::string, std::string>{kSoapEncNamespace, "Array"};
  // The search order is the 2001 namespace, then 1999, 2000 and 2001 again, and finally an
  // unqualified type attribute.
  std::optional<std::string> value = element.AttributeNS(kXsiNamespace, "type");
  for (const char* ns : {kXsi1999Namespace, kXsi2000Namespace, kXsiNamespace})
    if (!value) value = element.AttributeNS(ns, "type");
  if (!value) value = element.Attribute("type");
  if (!value) return std::nullopt;
  size_t colon = value->find(':');
  // An unprefixed value gets an empty namespace. A prefix is resolved in the element's scope, and
  // an unknown prefix also gives an empty namespace.
  if (colon == std::string::npos) return std::pair<std::string, std::string>{"", *value};
  return std::pair<std::string, std::string>{element.LookupNamespace(value->substr(0, colon)).value_or(""),
                                             value->substr(colon + 1)};
}

xml::XmlNode SoapReader::FindById(xml::XmlNode level, const std::string& href) {
  // Each level is indexed by its node implementation pointer, and its element children are scanned
  // only on the first lookup. Keys carry the "#" so they compare directly with href values. With
  // duplicate ids, try_emplace keeps the first element.
  auto [it, fresh] = idIndex_.try_emplace(level.Impl());
  if (fresh) {
    for (xml::XmlNode c = level.FirstElementChild(); c; c = c.NextElementSibling())
      if (std::optional<std::string> id = c.Attribute("id")) it->second.try_emplace("#" + *id, c);
  }
  auto found = it->second.find(href);
  return found == it->second.end() ? xml::XmlNode() : found->second;
}

xml::XmlNode SoapReader::Resolve(xml::XmlNode element, std::string* refId) {
  std::optional<std::string> href = element.Attribute("href");
  if (href && !href->empty()) {
    // The search starts at root_, not at the referring element. An href that matches nothing at
    // any level leaves the element itself to be read.
    for (xml::XmlNode level = root_; level; level = level.Parent()) {
      if (xml::XmlNode target = FindById(level, *href)) {
        // The target's id, not the href, is what records_ is keyed by.
        if (refId) *refId = target.Attribute("id").value_or("");
        return target;
      }
    }
    return element;
  }
  if (refId) *refId = element.Attribute("id").value_or("");
  return element;
}

Value SoapReader::ReadValue(xml::XmlNode element, const TypeInfo& type, bool trimInteger) {
  switch (type.kind) {
    case TypeKind::Record: return ReadRecord(element, type);
    case TypeKind::Array: return ReadArray(element, type);
    default: return ReadScalar(element, type, trimInteger);
  }
}

Value SoapReader::ReadScalar(xml::XmlNode element, const TypeInfo& type, bool trimInteger) {
  xml::XmlNode resolved = Resolve(element);
  // Nil on either the referring element or its target yields empty text, which then goes through
  // the kind's normal conversion.
  std::string text = HasNilAttribute(element) || HasNilAttribute(resolved) ? std::string() : TextOf(resolved);
  switch (type.kind) {
    // Record fields pass trimInteger false, so their integer text reaches ReadInteger untouched.
    case TypeKind::Integer: return ReadInteger(trimInteger ? Trim(text) : text);
    case TypeKind::Boolean: {
      std::string t = Trim(text);
      // Boolean text is always trimmed, and the words are compared ignoring ASCII case.
      if (t == "1" || SameTextAscii(t, "true")) return true;
      if (t == "0" || SameTextAscii(t, "false")) return false;
      throw EConvertError("'" + Utf8ToAnsi(t) + "' is not a valid boolean value");
    }
    case TypeKind::String: return Utf8ToAnsi(text);
    case TypeKind::WideString: return Utf8ToWide(text);
    // Any other kind yields an empty Value.
    default: return Value{};
  }
}

const TypeInfo* SoapReader::RecordClassFor(xml::XmlNode element, const TypeInfo& declared) {
  auto xsiType = XsiType(element);
  if (!xsiType) return &declared;
  // Failed lookups are cached as null too, so each unknown type name reaches the registry only
  // once.
  auto [it, fresh] = typeCache_.try_emplace(*xsiType, nullptr);
  if (fresh) it->second = RemTypeRegistry().TypeByXmlName(xsiType->first, xsiType->second);
  const TypeInfo* found = it->second;
  // The xsi:type is used only if it names a creatable record class derived from the declared one.
  // An unrelated or unknown type silently falls back to the declared class.
  if (found && found->kind == TypeKind::Record && found->create && InheritsFrom(found, &declared)) return found;
  return &declared;
}

RecordPtr SoapReader::ReadRecord(xml::XmlNode element, const TypeInfo& declared) {
  if (IsNull(element)) return nullptr;
  std::string refId;
  xml::XmlNode resolved = Resolve(element, &refId);
  // A second reference to the same id returns the same object, so shared records keep their
  // identity.
  if (!refId.empty()) {
    auto known = records_.find(refId);
    if (known != records_.end()) return known->second;
  }
  const TypeInfo* cls = RecordClassFor(resolved, declared);
  if (!cls->create) return nullptr;
  RecordPtr record = cls->create();
  // The record is stored before its fields are read, so a cycle back to it is found here instead
  // of recursing.
  if (!refId.empty()) records_.emplace(refId, record);

  if (++depth_ > kMaxValueDepth) throw ESOAPDomConvertError("Value nesting too deep");
  std::vector<xml::XmlNode> children = resolved.ElementChildren();
  std::vector<bool> used(children.size(), false);
  for (const FieldInfo& field : cls->fields) {
    // Each field takes the first unused child with its local name. Children that match no field
    // are ignored, and fields with no matching child keep whatever create gave them.
    for (size_t i = 0; i < children.size(); ++i) {
      if (used[i] || children[i].LocalName() != field.name) continue;
      used[i] = true;
      field.set(*record, ReadValue(children[i], *field.type, false));
      break;
    }
  }
  --depth_;
  return record;
}

ValueArray SoapReader::ReadArray(xml::XmlNode element, const TypeInfo& type) {
  ValueArray items;
  // A nil array gives an empty list, and so does a non-nil array with no element children.
  if (HasNilAttribute(element)) return items;
  xml::XmlNode resolved = Resolve(element);
  // An array type with no element type reads its items as strings.
  const TypeInfo& itemType = type.elementType ? *type.elementType : TypeString();
  items.reserve(resolved.ElementChildCount());
  for (xml::XmlNode c = resolved.FirstElementChild(); c; c = c.NextElementSibling())
    items.push_back(ReadValue(c, itemType));
  return items;
}

}  // namespace glossix::soap
