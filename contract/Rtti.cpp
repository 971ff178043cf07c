/*
 * Answers record-class inheritance by walking a type's parent chain.
 */
#include "contract/Rtti.h"

namespace glossix {

// A null type gives false, and so does a null base.
bool InheritsFrom(const TypeInfo* type, const TypeInfo* base) {
  for (const TypeInfo* t = type; t != nullptr; t = t->parent)
    if (t == base) return true;
  return false;
}

}  // namespace glossix
