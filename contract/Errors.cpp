/*
 * Builds the remotable type description of ERemotableException on first use and maps caught errors
 * to their message and class name.
 */
#include "contract/Errors.h"

#include "contract/Rtti.h"

namespace glossix {

const TypeInfo& TypeERemotableException() {
  static const TypeInfo t = [] {
    TypeInfo info;
    info.kind = TypeKind::Record;
    info.name = "ERemotableException";
    info.unitName = "InvokeRegistry";
    info.isRemotableException = true;
    return info;
  }();
  return t;
}

const TypeInfo& ERemotableException::ClassType() const { return TypeERemotableException(); }

std::string ErrorMessage(const std::exception& e) { return e.what(); }

std::string ErrorClassName(const std::exception& e) {
  // This program's errors report their own ClassName(), std::bad_alloc is named EOutOfMemory, and
  // any other error is named "Exception".
  if (auto* g = dynamic_cast<const Exception*>(&e)) return g->ClassName();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}

}  // namespace glossix
