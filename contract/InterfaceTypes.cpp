/*
 * Walks the operation signatures of every registered interface and visits each reachable type
 * once, depth first through record fields and array elements, so the type registry sees all of
 * them.
 */
#include "contract/InterfaceTypes.h"

#include <set>

#include "contract/InvokableClassRegistry.h"
#include "contract/RemotableTypeRegistry.h"

namespace glossix {
namespace {

void RegisterType(const TypeInfo* type, std::set<const TypeInfo*>& seen) {
  // A null type ends the branch. The seen set skips types already visited and stops cycles, such
  // as a record that holds an array of itself.
  if (type == nullptr || !seen.insert(type).second) return;
  // Only the side effect of registering on lookup matters here, so the returned name is dropped.
  RemTypeRegistry().XmlNameOf(*type);
  for (const FieldInfo& field : type->fields) RegisterType(field.type, seen);
  RegisterType(type->elementType, seen);
}

}  // namespace

void RegisterInterfaceTypes() {
  std::set<const TypeInfo*> seen;
  for (const InterfaceEntry& e : InvRegistry().Interfaces()) {
    for (const MethodInfo& m : e.info->methods) {
      for (const ParamInfo& p : m.params) RegisterType(p.type, seen);
      RegisterType(m.result, seen);
    }
  }
}

}  // namespace glossix
