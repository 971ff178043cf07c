#include "server/wsdl/ServerRegistration.h"

#include "contract/InvokableClassRegistry.h"
#include "contract/Scalars.h"

namespace glossix::web {

const InterfaceInfo& InquireSoapInfo() {
  static const InterfaceInfo info = [] {
    const TypeInfo* s = &TypeString();
    const TypeInfo* i = &TypeInteger();
    InterfaceInfo intf;
    intf.name = "InquireSoap";
    intf.unitName = "inquire_v1";
    intf.guid = "{7B9C4E2A-3F61-4D8B-9A05-C1E2D3F4A5B6}";
    // A few of the UDDI v1 inquiry operations, with their key and name arguments.
    intf.methods = {
        {"find_business", {{"name", s}, {"maxRows", i}}, s},
        {"find_service", {{"businessKey", s}, {"name", s}, {"maxRows", i}}, s},
        {"find_tModel", {{"name", s}, {"maxRows", i}}, s},
        {"get_businessDetail", {{"businessKey", s}}, s},
        {"get_serviceDetail", {{"serviceKey", s}}, s},
        {"get_tModelDetail", {{"tModelKey", s}}, s},
    };
    return intf;
  }();
  return info;
}

void RegisterInquireSoap() {
  InvRegistry().AddInterface(InquireSoapInfo(), "urn:uddi-org:api");
  InvRegistry().AddActionPattern(InquireSoapInfo(), "");
  InvRegistry().SetInvokeOptions(InquireSoapInfo(), /*documentStyle=*/true, /*literalStyle=*/true);
}

}  // namespace glossix::web
