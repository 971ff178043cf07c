// Registration of TGlossixService as the class that implements IGlossixService.
#include "server/service/GlossixServiceImpl.h"

#include "contract/GlossixServiceIntf.h"
#include "contract/InvokableClassRegistry.h"
#include "server/service/GlossixService.h"

namespace glossix::service {

const ClassInfo& TGlossixServiceClass() {
  static const ClassInfo info{"TGlossixService", {server::kIGlossixServiceGuid}, nullptr,
                              [] { return std::make_shared<TGlossixService>(); }};
  return info;
}

void RegisterGlossixServiceImpl() { InvRegistry().AddImplementation(TGlossixServiceClass()); }

}  // namespace glossix::service
