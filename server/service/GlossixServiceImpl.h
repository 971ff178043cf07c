// TGlossixService: the dictionary's eight operations over Firebird, one
// database connection per call.
#pragma once

#include "contract/Rtti.h"

namespace glossix::service {

// The class description (implements IGlossixService; made by its own constructor).
const ClassInfo& TGlossixServiceClass();
// AddImplementation for TGlossixService.
void RegisterGlossixServiceImpl();

}  // namespace glossix::service
