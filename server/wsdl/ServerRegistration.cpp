/*
 * Describes the InquireSoap interface once, then enters it in the invocation registry with its
 * namespace, an empty SOAP action and document-literal invoke options; no implementing class is
 * added here.
 */
#include "server/wsdl/ServerRegistration.h"

#include "contract/InvokableClassRegistry.h"
#include "contract/Scalars.h"

namespace glossix::web {

const InterfaceInfo& InquireSoapInfo() {
  const TypeInfo* s = &TypeString();
  // The scalar type pointers are fetched on every call, but the description built from them is
  // created only on the first call.
  const TypeInfo* i = &TypeInteger();
  // A few of the UDDI v1 inquiry operations, with their key and name arguments.
  static const InterfaceInfo info =
      DescribeInterface("InquireSoap", "inquire_v1", "{7B9C4E2A-3F61-4D8B-9A05-C1E2D3F4A5B6}", {
      {"find_business", {{"name", s}, {"maxRows", i}}, s},
      {"find_service", {{"businessKey", s}, {"name", s}, {"maxRows", i}}, s},
      {"find_tModel", {{"name", s}, {"maxRows", i}}, s},
      {"get_businessDetail", {{"businessKey", s}}, s},
      {"get_serviceDetail", {{"serviceKey", s}}, s},
      {"get_tModelDetail", {{"tModelKey", s}}, s},
  });
  return info;
}

// InquireSoapInfo returns the same static description each time, so all three registrations refer
// to one interface.
void RegisterInquireSoap() {
  InvRegistry().AddInterface(InquireSoapInfo(), "urn:uddi-org:api");
  InvRegistry().AddActionPattern(InquireSoapInfo(), "");
  InvRegistry().SetInvokeOptions(InquireSoapInfo(), /*documentStyle=*/true, /*literalStyle=*/true);
}

}  // namespace glossix::web
