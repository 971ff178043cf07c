// Registration of TGlossixService as the class that implements IGlossixService.
#include "GlossixServiceImpl.h"

#include "GlossixService.h"
#include "GlossixServiceIntf.h"
#include "InvokableClassRegistry.h"

namespace glossix::service {

const ClassInfo& TGlossixServiceClass() {
  static const ClassInfo info{"TGlossixService", {server::kIGlossixServiceGuid}, nullptr,
                              [] { return std::make_shared<TGlossixService>(); }};
  return info;
}

void RegisterGlossixServiceImpl() { InvRegistry().AddImplementation(TGlossixServiceClass()); }

}  // namespace glossix::service
