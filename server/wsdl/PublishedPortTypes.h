// Which registered interfaces the publisher lists, and the registration of
// the types they use. The registries stay the owners of every entry; these
// functions hand out copies.
#pragma once

#include <vector>

#include "contract/InvokableClassRegistry.h"

namespace glossix::web {

// The port types that the pages and the WS-Inspection document list: the
// registered interfaces that have an implementing class, in registry order
// except that the publisher's own IWSDLPublish comes last.
std::vector<InterfaceEntry> PublishedPortTypes();

// Asks the type registry for the XML name of every parameter, result, field
// and element type of every registered interface, so that the types that are
// registered on first use are in the registry before it is listed.
void RegisterInterfaceTypes();

}  // namespace glossix::web
