// Registration on first use, done ahead: the types that the registered
// interfaces use enter the type registry when something asks for their XML
// name, so a listing of the registry first asks for all of them.
#pragma once

namespace glossix {

// Asks the type registry for the XML name of every parameter, result, field
// and element type of every registered interface, so that the types that are
// registered on first use are in the registry before it is listed.
void RegisterInterfaceTypes();

}  // namespace glossix
