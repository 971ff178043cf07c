// Registration of TGlossixService as the class that implements IGlossixService.
#include "server/service/GlossixServiceImpl.h"

#include "contract/GlossixServiceIntf.h"
#include "contract/InvokableClassRegistry.h"
#include "server/service/GlossixService.h"

namespace glossix::service {
namespace {

// A function-local static gives one pointer shared by registration and the factory; it stays null
// until RegisterGlossixServiceImpl sets it.
const ServiceContext*& RegisteredContext() {
  static const ServiceContext* context = nullptr;
  return context;
}

}  // namespace

const ClassInfo& TGlossixServiceClass() {
  static const ClassInfo info{"TGlossixService", {server::kIGlossixServiceGuid}, nullptr,
                              []() -> std::shared_ptr<TInvokableClass> {
                                const ServiceContext* context = RegisteredContext();
                                // Before registration the factory makes no object and answers
                                // null.
                                if (!context) return nullptr;
                                return std::make_shared<TGlossixService>(*context);
                              }};
  return info;
}

void RegisterGlossixServiceImpl(const ServiceContext& context) {
  // Only the address is kept, so the context must outlive every call that creates a service.
  RegisteredContext() = &context;
  InvRegistry().AddImplementation(TGlossixServiceClass());
}

}  // namespace glossix::service
