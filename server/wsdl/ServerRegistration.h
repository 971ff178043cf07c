// Registrations of the server's own interfaces that no other unit makes: the
// UDDI v1 inquiry port type InquireSoap (unit inquire_v1), registered with an
// explicit empty SOAP action, document and literal style, and no class.
#pragma once

#include "contract/Rtti.h"

namespace glossix::web {

const InterfaceInfo& InquireSoapInfo();
// AddInterface ("urn:uddi-org:api"), AddActionPattern with "" and the invoke options of InquireSoap.
void RegisterInquireSoap();

}  // namespace glossix::web
