// Namespace URIs of the WSDL 1.1, SOAP binding, MIME binding and
// WS-Inspection vocabularies that the publisher's documents use.
#pragma once

namespace glossix::web {

inline constexpr const char* kWsdlNamespace = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr const char* kWsdlSoapNamespace = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr const char* kWsdlMimeNamespace = "http://schemas.xmlsoap.org/wsdl/mime/";
inline constexpr const char* kSoapHttpTransport = "http://schemas.xmlsoap.org/soap/http";
inline constexpr const char* kWsInspectionNamespace = "http://schemas.xmlsoap.org/ws/2001/10/inspection/";

}  // namespace glossix::web
