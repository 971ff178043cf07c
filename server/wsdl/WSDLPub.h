// IWSDLPublish, the publisher's own SOAP interface (unit WSDLPub): lists the
// port types and type namespaces and hands out their WSDL and schema
// documents. TWSDLPublish implements it; the SOAP endpoint makes one object
// per call by the class's own constructor.
#pragma once

#include "contract/Rtti.h"

namespace glossix::web {

// The publisher's namespace: IWSDLPublish's namespace and the type namespace
// of TWideStringDynArray. Its SOAP action is this URI followed by "-IWSDLPublish".
inline constexpr const char* kWSDLPublishNamespace = "http://glossix.example.com/namespaces/Types";
inline constexpr const char* kWSDLPublishDocumentation = "Lists all the PortTypes published by this Service";

// An array of WideString.
const TypeInfo& TypeTWideStringDynArray();
// GetPortTypeList, GetWSDLForPortType(PortType), GetTypeSystemsList,
// GetXSDForTypeSystem(TypeSystem), in that order.
const InterfaceInfo& IWSDLPublishInfo();
const ClassInfo& TWSDLPublishClass();

// Enters IWSDLPublish with its documentation and explicit SOAP action,
// TWideStringDynArray and TWSDLPublish. A second call does nothing.
void RegisterWSDLPublish();

}  // namespace glossix::web
