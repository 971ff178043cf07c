#include "server/wsdl/PublishedPortTypes.h"

#include <set>

#include "contract/RemotableTypeRegistry.h"
#include "server/wsdl/WSDLPub.h"

namespace glossix::web {

namespace {
void RegisterType(const TypeInfo* type, std::set<const TypeInfo*>& seen) {
  if (type == nullptr || !seen.insert(type).second) return;
  RemTypeRegistry().XmlNameOf(*type);
  for (const FieldInfo& field : type->fields) RegisterType(field.type, seen);
  RegisterType(type->elementType, seen);
}
}  // namespace

std::vector<InterfaceEntry> PublishedPortTypes() {
  std::vector<InterfaceEntry> listed;
  std::vector<InterfaceEntry> publisher;
  for (InterfaceEntry& e : InvRegistry().Interfaces()) {
    if (e.implementation == nullptr) continue;
    (e.info == &IWSDLPublishInfo() ? publisher : listed).push_back(std::move(e));
  }
  listed.insert(listed.end(), publisher.begin(), publisher.end());
  return listed;
}

void RegisterInterfaceTypes() {
  std::set<const TypeInfo*> seen;
  for (const InterfaceEntry& e : InvRegistry().Interfaces()) {
    for (const MethodInfo& m : e.info->methods) {
      for (const ParamInfo& p : m.params) RegisterType(p.type, seen);
      RegisterType(m.result, seen);
    }
  }
}

}  // namespace glossix::web
