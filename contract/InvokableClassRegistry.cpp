/*
 * Keeps the registered interfaces and implementing classes behind one recursive mutex. Each
 * interface is paired with the first registered class that lists its identifier, whichever of the
 * two is registered first. Queries return copies, so callers never hold references into the
 * vectors. SOAP actions come from an action pattern or the namespace and are bound back by
 * comparing only the part before "#".
 */
#include "contract/InvokableClassRegistry.h"

#include "contract/TextUtil.h"

namespace glossix {

// Function-local static: built on the first call, with initialization that is thread-safe by the
// language's rules.
TInvokableClassRegistry& InvRegistry() {
  static TInvokableClassRegistry registry;
  return registry;
}

namespace {
bool ClassImplements(const ClassInfo* cls, const std::string& guid) {
  // A class without its own interface table is looked at through its parent.
  while (cls != nullptr && cls->interfaces.empty()) cls = cls->parent;
  if (cls == nullptr) return false;
  // Only the nearest non-empty table is checked, so a class that lists any interface does not
  // inherit its parent's list.
  for (const std::string& g : cls->interfaces)
    if (g == guid) return true;
  return false;
}
}  // namespace

void TInvokableClassRegistry::SetAppPrefix(std::string prefix) {
  std::lock_guard guard(lock_);
  appPrefix_ = std::move(prefix);
}

// Its callers already hold the lock. The returned pointer points into interfaces_ and is valid
// only until the next push_back.
InterfaceEntry* TInvokableClassRegistry::Find(const InterfaceInfo& intf) {
  for (InterfaceEntry& e : interfaces_)
    if (e.info == &intf) return &e;
  return nullptr;
}

// Classes are scanned in registration order, so the earliest registered class that implements the
// interface wins.
const ClassInfo* TInvokableClassRegistry::FindImplementation(const InterfaceInfo& intf) const {
  for (const ClassInfo* cls : classes_)
    if (ClassImplements(cls, intf.guid)) return cls;
  return nullptr;
}

void TInvokableClassRegistry::AddInterface(const InterfaceInfo& intf, const std::string& namespaceURI,
                                           const std::string& wsdlEncoding,
                                           const std::string& documentation,
                                           const std::string& externalName) {
  std::lock_guard guard(lock_);
  // A repeated registration keeps the first entry's namespace and options.
  if (Find(intf) != nullptr) return;
  InterfaceEntry e;
  e.info = &intf;
  if (namespaceURI.empty()) {
    // E.g. unit "GlossixServiceIntf" and name "IGlossixService" give
    // "urn:GlossixServiceIntf-IGlossixService"; with prefix "app" the result is
    // "urn:app-GlossixServiceIntf-IGlossixService".
    e.namespaceURI = "urn:" + (appPrefix_.empty() ? "" : appPrefix_ + "-") + intf.unitName + "-" + intf.name;
  } else {
    e.namespaceURI = namespaceURI;
    e.namespaceExplicit = true;
  }
  e.wsdlEncoding = wsdlEncoding;
  e.documentation = documentation;
  e.externalName = externalName;
  // A class registered earlier is found here. A class registered later is attached by
  // AddImplementation.
  e.implementation = FindImplementation(intf);
  interfaces_.push_back(std::move(e));
}

void TInvokableClassRegistry::AddActionPattern(const InterfaceInfo& intf, const std::string& pattern) {
  std::lock_guard guard(lock_);
  // Interfaces not yet added are ignored without notice, so AddInterface must come first.
  if (InterfaceEntry* e = Find(intf)) {
    e->actionPattern = pattern;
    e->hasActionPattern = true;
  }
}

void TInvokableClassRegistry::SetInvokeOptions(const InterfaceInfo& intf, bool documentStyle,
                                               bool literalStyle) {
  std::lock_guard guard(lock_);
  if (InterfaceEntry* e = Find(intf)) {
    e->documentStyle = documentStyle;
    e->literalStyle = literalStyle;
  }
}

void TInvokableClassRegistry::AddImplementation(const ClassInfo& cls) {
  std::lock_guard guard(lock_);
  for (const ClassInfo* c : classes_)
    if (c == &cls) return;
  classes_.push_back(&cls);
  // Only entries that still have no implementation take this class, so an earlier match is kept.
  for (InterfaceEntry& e : interfaces_)
    if (e.implementation == nullptr && ClassImplements(&cls, e.info->guid)) e.implementation = &cls;
}

std::vector<InterfaceEntry> TInvokableClassRegistry::Interfaces() const {
  std::lock_guard guard(lock_);
  return interfaces_;
}

std::optional<InterfaceEntry> TInvokableClassRegistry::Entry(const InterfaceInfo& intf) const {
  std::lock_guard guard(lock_);
  for (const InterfaceEntry& e : interfaces_)
    if (e.info == &intf) return e;
  return std::nullopt;
}

std::optional<InterfaceEntry> TInvokableClassRegistry::EntryByGuid(const std::string& guid) const {
  std::lock_guard guard(lock_);
  for (const InterfaceEntry& e : interfaces_)
    if (e.info->guid == guid) return e;
  return std::nullopt;
}

std::optional<InterfaceEntry> TInvokableClassRegistry::EntryByName(const std::string& name) const {
  std::lock_guard guard(lock_);
  for (const InterfaceEntry& e : interfaces_)
    if (SameTextAscii(e.info->name, name)) return e;
  return std::nullopt;
}

std::string TInvokableClassRegistry::GetNamespace(const InterfaceInfo& intf) const {
  std::lock_guard guard(lock_);
  for (const InterfaceEntry& e : interfaces_)
    if (e.info == &intf) return e.namespaceURI;
  return "";
}

std::string TInvokableClassRegistry::GetActionURIOfInfo(const InterfaceInfo& intf,
                                                        const std::string& operationName) const {
  std::lock_guard guard(lock_);
  for (const InterfaceEntry& e : interfaces_) {
    if (e.info != &intf) continue;
    if (e.hasActionPattern) {
      // With an empty operation name the pattern is returned as is, with any placeholder still in
      // it.
      if (operationName.empty()) return e.actionPattern;
      std::string action = e.actionPattern;
      // Only the first placeholder is replaced; e.g. "urn:x#%operationName%" with "Echo" gives
      // "urn:x#Echo".
      static const std::string kPlaceholder = "%operationName%";
      if (size_t at = action.find(kPlaceholder); at != std::string::npos)
        action.replace(at, kPlaceholder.size(), operationName);
      return action;
    }
    // Without a pattern, e.g. "urn:GlossixServiceIntf-IGlossixService" and "Echo" give
    // "urn:GlossixServiceIntf-IGlossixService#Echo".
    return e.namespaceURI + "#" + operationName;
  }
  return "";
}

std::string TInvokableClassRegistry::GetReturnNames(const InterfaceInfo& intf) const {
  std::lock_guard guard(lock_);
  for (const InterfaceEntry& e : interfaces_)
    if (e.info == &intf) return e.returnNames;
  // An unregistered interface gets the same default that a new entry starts with.
  return "Result;Return";
}

std::string SoapActionKey(const std::string& action) {
  std::string key = action;
  // E.g. "\"urn:a#Op\"" loses its quotes and then everything from "#", which leaves "urn:a".
  if (!key.empty() && key.front() == '"') key.erase(0, 1);
  if (!key.empty() && key.back() == '"') key.pop_back();
  if (size_t hash = key.find('#'); hash != std::string::npos) key.resize(hash);
  return key;
}

std::optional<InterfaceEntry> TInvokableClassRegistry::BindSoapAction(const std::string& action) const {
  std::lock_guard guard(lock_);
  const std::string key = SoapActionKey(action);
  for (const InterfaceEntry& e : interfaces_) {
    // The registered side is cut at "#" too, so every operation of an interface binds to that
    // interface. The first match in registration order wins.
    std::string own = e.hasActionPattern ? e.actionPattern : e.namespaceURI;
    if (size_t hash = own.find('#'); hash != std::string::npos) own.resize(hash);
    if (own == key) return e;
  }
  return std::nullopt;
}

int GetMethodByName(const InterfaceInfo& intf, const std::string& name, int paramCount) {
  // Returns the index of the last match and the number of matches.
  auto search = [&](bool useCount) {
    int found = -1, count = 0;
    for (size_t i = 0; i < intf.methods.size(); ++i) {
      const MethodInfo& m = intf.methods[i];
      if (!SameTextAscii(m.name, name)) continue;
      if (useCount && static_cast<int>(m.params.size()) != paramCount) continue;
      found = static_cast<int>(i);
      ++count;
    }
    return std::pair{found, count};
  };
  // A unique match by name and count wins, and several such matches give -1 with no fallback; no
  // match falls back to name only. E.g. with "Get" taking 1 and 2 parameters, a count of 2 gives
  // the second, while a count of 3 falls back, finds two and gives -1.
  if (paramCount >= 0) {
    auto [found, count] = search(true);
    if (count == 1) return found;
    if (count > 1) return -1;
  }
  auto [found, count] = search(false);
  return count == 1 ? found : -1;
}

}  // namespace glossix
