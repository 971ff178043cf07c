// Placeholder until the dictionary service lands: every call fails to open its database.
#include "GlossixServiceImpl.h"

#include "Errors.h"
#include "GlossixServiceIntf.h"
#include "InvokableClassRegistry.h"

namespace glossix::service {

namespace {
class TGlossixServicePlaceholder : public TInvokableClass {
 public:
  void Invoke(const InterfaceInfo&, int, TInvContext&) override {
    throw Exception("Database name is missing");
  }
};
}  // namespace

const ClassInfo& TGlossixServiceClass() {
  static const ClassInfo info{"TGlossixService", {server::kIGlossixServiceGuid}, nullptr,
                              [] { return std::make_shared<TGlossixServicePlaceholder>(); }};
  return info;
}

void RegisterGlossixServiceImpl() { InvRegistry().AddImplementation(TGlossixServiceClass()); }

}  // namespace glossix::service
