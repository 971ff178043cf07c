/*
 * Fills a call context's slots with the empty value of each declared type, so the context is ready
 * for arguments as soon as its operation is chosen.
 */
#include "contract/InvContext.h"

namespace glossix {

Value EmptyValue(const TypeInfo* type) {
  // A null type, as for a procedure's result, gives the valueless state.
  if (type == nullptr) return Value{};
  switch (type->kind) {
    case TypeKind::Integer: return Value{int32_t{0}};
    case TypeKind::Boolean: return Value{false};
    case TypeKind::String: return Value{std::string{}};
    case TypeKind::WideString: return Value{std::u16string{}};
    case TypeKind::Record: return Value{RecordPtr{}};
    case TypeKind::Array: return Value{ValueArray{}};
  }
  return Value{};
}

void TInvContext::SetMethod(const MethodInfo& method) {
  method_ = &method;
  // Clearing first drops the slots, and the records held in them, of any previously selected
  // operation.
  params_.clear();
  for (const ParamInfo& p : method.params) params_.push_back(EmptyValue(p.type));
  result_ = EmptyValue(method.result);
}

}  // namespace glossix
