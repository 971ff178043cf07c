// Which registered interfaces the publisher lists. The registry stays the
// owner of every entry; this function hands out copies.
#pragma once

#include <vector>

#include "contract/InvokableClassRegistry.h"

namespace glossix::web {

// The port types that the pages and the WS-Inspection document list: the
// registered interfaces that have an implementing class, in registry order
// except that the publisher's own IWSDLPublish comes last.
std::vector<InterfaceEntry> PublishedPortTypes();

}  // namespace glossix::web
