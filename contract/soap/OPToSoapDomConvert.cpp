// Placeholder until the converter lands.
#include "OPToSoapDomConvert.h"

#include "../Errors.h"

namespace glossix {

TSOAPConvertOptions DefaultConvertOptions() {
  return {soSendMultiRefObj, soTryAllSchema, soRootRefNodesToBody, soCacheMimeResponse, soUTF8EncodeXML};
}
TOPToSoapDomConvert::TOPToSoapDomConvert() : Options(DefaultConvertOptions()) {}
std::string TOPToSoapDomConvert::WriteRequest(const InterfaceInfo&, int, const TInvContext&) {
  throw ESOAPDomConvertError("not implemented");
}
int TOPToSoapDomConvert::ReadRequest(std::string_view, const InterfaceInfo&, TInvContext&) {
  throw ESOAPDomConvertError("not implemented");
}
std::string TOPToSoapDomConvert::WriteResponse(const InterfaceInfo&, int, const TInvContext&) {
  throw ESOAPDomConvertError("not implemented");
}
std::string TOPToSoapDomConvert::WriteFault(const std::exception&) {
  throw ESOAPDomConvertError("not implemented");
}
void TOPToSoapDomConvert::ReadResponse(std::string_view, const InterfaceInfo&, int, TInvContext&) {
  throw ESOAPDomConvertError("not implemented");
}
std::string FixedFaultText(const std::string&) { return ""; }

}  // namespace glossix
