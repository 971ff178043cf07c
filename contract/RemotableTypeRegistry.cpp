/*
 * Keeps type entries in registration order behind a recursive mutex, seeded with scalar entries in
 * the XML Schema namespace. Lookup by type matches the description's address first, then any entry
 * with the same kind and name, and the first match gives the name used for writing. Lookup by XML
 * name matches namespace and name exactly. When auto-registration is on, a missing type is added
 * during lookup with a derived namespace.
 */
#include "contract/RemotableTypeRegistry.h"

#include "contract/Scalars.h"

namespace glossix {

TRemotableTypeRegistry& RemTypeRegistry() {
  static TRemotableTypeRegistry registry;
  return registry;
}

TRemotableTypeRegistry::TRemotableTypeRegistry() {
  // The first entry of a type is the one used for writing.
  auto scalar = [this](const TypeInfo& t, const char* name) {
    TypeEntry e;
    e.type = &t;
    e.namespaceURI = kXsdNamespace;
    e.xmlName = name;
    e.isScalar = true;
    entries_.push_back(e);
  };
  // Both string kinds map to "string". On reading, TypeByXmlName returns the first of them, the
  // 8-bit String.
  scalar(TypeInteger(), "int");
  scalar(TypeString(), "string");
  scalar(TypeWideString(), "string");
  scalar(TypeBoolean(), "boolean");
  // The aliases come after "string", so writing String still uses "string", while each alias reads
  // back as String.
  for (const char* alias : {"anyURI", "token", "normalizedString", "NOTATION", "QName", "language",
                            "Name", "NCName", "ID", "IDREF", "ENTITY", "NMTOKEN"})
    scalar(TypeString(), alias);
}

void TRemotableTypeRegistry::SetAppPrefix(std::string prefix) {
  std::lock_guard guard(lock_);
  appPrefix_ = std::move(prefix);
}

void TRemotableTypeRegistry::SetAutoRegister(bool on) {
  std::lock_guard guard(lock_);
  autoRegister_ = on;
}

// Duplicates are not rejected. A later entry for an already registered type can only be reached by
// its XML name.
void TRemotableTypeRegistry::AddRecordType(const TypeInfo& cls, const std::string& namespaceURI,
                                           const std::string& xmlName, const std::string& externalName,
                                           bool isScalar, MultiRefOption multiRef) {
  std::lock_guard guard(lock_);
  TypeEntry e;
  e.type = &cls;
  e.namespaceURI = namespaceURI;
  // An empty XML name falls back to the type's own name.
  e.xmlName = xmlName.empty() ? cls.name : xmlName;
  e.externalName = externalName;
  e.isScalar = isScalar;
  e.multiRef = multiRef;
  entries_.push_back(std::move(e));
}

void TRemotableTypeRegistry::AddArrayType(const TypeInfo& type, const std::string& namespaceURI,
                                          const std::string& xmlName, const std::string& externalName) {
  AddRecordType(type, namespaceURI, xmlName, externalName);
}

const TypeEntry* TRemotableTypeRegistry::FindEntry(const TypeInfo& type) const {
  for (const TypeEntry& e : entries_)
    if (e.type == &type) return &e;
  // A description of the same kind and name counts as the same type.
  for (const TypeEntry& e : entries_)
    if (e.type->kind == type.kind && e.type->name == type.name) return &e;
  return nullptr;
}

std::optional<std::pair<std::string, std::string>> TRemotableTypeRegistry::XmlNameOf(const TypeInfo& type) {
  std::lock_guard guard(lock_);
  const TypeEntry* e = FindEntry(type);
  if (e == nullptr) {
    if (!autoRegister_) return std::nullopt;
    // E.g. with no prefix, unit "GlossixServiceIntf" gives "urn:GlossixServiceIntf". Other kinds
    // get only "urn:", or "urn:<prefix>-" when a prefix is set.
    std::string ns = "urn:" + (appPrefix_.empty() ? "" : appPrefix_ + "-");
    if (type.kind == TypeKind::Record || type.kind == TypeKind::Array) ns += type.unitName;
    // The recursive mutex lets AddRecordType take the lock again. The second FindEntry then finds
    // the new entry by address.
    AddRecordType(type, ns, type.name);
    e = FindEntry(type);
  }
  // The external name applies to records only; arrays keep their XML name.
  if (e->type->kind == TypeKind::Record && !e->externalName.empty())
    return std::pair{e->namespaceURI, e->externalName};
  return std::pair{e->namespaceURI, e->xmlName};
}

const TypeInfo* TRemotableTypeRegistry::TypeByXmlName(const std::string& namespaceURI,
                                                      const std::string& xmlName) const {
  std::lock_guard guard(lock_);
  for (const TypeEntry& e : entries_)
    if (e.namespaceURI == namespaceURI && e.xmlName == xmlName) return e.type;
  return nullptr;
}

std::vector<TypeEntry> TRemotableTypeRegistry::Entries() const {
  std::lock_guard guard(lock_);
  return entries_;
}

}  // namespace glossix
