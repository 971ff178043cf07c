// TGlossixService's registration as the class that implements IGlossixService:
// the registry makes one object per call from the context the program
// prepared at start.
#pragma once

#include "contract/Rtti.h"
#include "server/service/ServiceContext.h"

namespace glossix::service {

// The class description (implements IGlossixService; made from the context
// of the last RegisterGlossixServiceImpl).
const ClassInfo& TGlossixServiceClass();
// AddImplementation for TGlossixService; every object it makes is built from
// `context`, which must outlive the calls.
void RegisterGlossixServiceImpl(const ServiceContext& context);

}  // namespace glossix::service
