// The interface registry: every registered interface with its namespace, SOAP
// action pattern and implementing class, and the classes that implement them.
// One instance per program (InvRegistry()); every call takes the registry's lock.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "contract/Rtti.h"

namespace glossix {

struct InterfaceEntry {
  const InterfaceInfo* info = nullptr;
  std::string namespaceURI;
  bool namespaceExplicit = false;
  std::string actionPattern;   // default SOAP action pattern, or an explicit action
  bool hasActionPattern = false;
  std::string wsdlEncoding;
  std::string documentation;
  std::string externalName;
  std::string returnNames = "Result;Return";
  const ClassInfo* implementation = nullptr;
  bool documentStyle = false;  // invoke options
  bool literalStyle = false;
};

class TInvokableClassRegistry {
 public:
  TInvokableClassRegistry() = default;
  TInvokableClassRegistry(const TInvokableClassRegistry&) = delete;
  TInvokableClassRegistry& operator=(const TInvokableClassRegistry&) = delete;

  // Application prefix of derived namespaces ("urn:<prefix>-<unit>-<name>"); none by default.
  void SetAppPrefix(std::string prefix);

  // Enters an interface; a second call for the same interface does nothing.
  // An empty namespace is derived from the declaring unit and the interface name.
  void AddInterface(const InterfaceInfo& intf, const std::string& namespaceURI = "",
                    const std::string& wsdlEncoding = "", const std::string& documentation = "",
                    const std::string& externalName = "");
  void AddActionPattern(const InterfaceInfo& intf, const std::string& pattern);
  void SetInvokeOptions(const InterfaceInfo& intf, bool documentStyle, bool literalStyle);
  void AddImplementation(const ClassInfo& cls);

  // Copies of the entries, in registration order.
  std::vector<InterfaceEntry> Interfaces() const;
  std::optional<InterfaceEntry> Entry(const InterfaceInfo& intf) const;
  std::optional<InterfaceEntry> EntryByGuid(const std::string& guid) const;
  // The first interface whose name equals `name` without regard to case.
  std::optional<InterfaceEntry> EntryByName(const std::string& name) const;

  std::string GetNamespace(const InterfaceInfo& intf) const;
  // SOAP action of an operation, from the action pattern or the namespace.
  std::string GetActionURIOfInfo(const InterfaceInfo& intf, const std::string& operationName) const;
  std::string GetReturnNames(const InterfaceInfo& intf) const;
  // Binds a received SOAP action: strips one pair of quotes, cuts at "#", and
  // compares exactly with each interface's pattern (or namespace) cut the same way.
  std::optional<InterfaceEntry> BindSoapAction(const std::string& action) const;

  // No external names are registered: these return their argument.
  std::string GetMethExternalName(const InterfaceInfo&, const std::string& name) const { return name; }
  std::string GetMethInternalName(const InterfaceInfo&, const std::string& name) const { return name; }
  std::string GetParamExternalName(const InterfaceInfo&, const std::string&, const std::string& name) const { return name; }

 private:
  InterfaceEntry* Find(const InterfaceInfo& intf);
  const ClassInfo* FindImplementation(const InterfaceInfo& intf) const;

  mutable std::recursive_mutex lock_;
  std::string appPrefix_;
  std::vector<InterfaceEntry> interfaces_;
  std::vector<const ClassInfo*> classes_;
};

TInvokableClassRegistry& InvRegistry();

// Operation by name: the operations whose names equal `name` without regard to
// case, restricted to those with `paramCount` parameters when that fits any
// (paramCount < 0: no restriction). Exactly one match gives its index, else -1.
int GetMethodByName(const InterfaceInfo& intf, const std::string& name, int paramCount = -1);

// "#"-cut key used when binding SOAP actions: one leading and one trailing
// double quote removed, then everything from the first "#" dropped.
std::string SoapActionKey(const std::string& action);

}  // namespace glossix
