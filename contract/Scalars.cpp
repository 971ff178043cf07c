/*
 * Builds each scalar description once, on the first call, as a function-local static in unit
 * "System". Every caller therefore shares one address, and the registries compare types by that
 * address first.
 */
#include "contract/Scalars.h"

namespace glossix {
namespace {
TypeInfo MakeScalar(TypeKind kind, const char* name) {
  TypeInfo t;
  t.kind = kind;
  t.name = name;
  t.unitName = "System";
  return t;
}
}  // namespace

const TypeInfo& TypeInteger() {
  static const TypeInfo t = MakeScalar(TypeKind::Integer, "Integer");
  return t;
}
const TypeInfo& TypeString() {
  static const TypeInfo t = MakeScalar(TypeKind::String, "String");
  return t;
}
const TypeInfo& TypeWideString() {
  static const TypeInfo t = MakeScalar(TypeKind::WideString, "WideString");
  return t;
}
const TypeInfo& TypeBoolean() {
  static const TypeInfo t = MakeScalar(TypeKind::Boolean, "Boolean");
  return t;
}

}  // namespace glossix
