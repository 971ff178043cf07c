// The service proxy: THTTPRIO implements IGlossixService by one synchronous
// SOAP exchange per call over its HTTP transport (THTTPReqResp, libcurl).
#pragma once

#include <memory>
#include <string>

#include "IGlossixSrvc.h"

namespace glossix::client {

class THTTPRIO;

// Binds a proxy through the WSDL document (useWSDL) or directly to an endpoint.
// An empty address selects the default endpoint (GLOSSIX_ENDPOINT when set).
// Uses `rio` when given, else makes a new proxy.
std::shared_ptr<IGlossixService> GetIGlossixService(bool useWSDL = false, const std::string& addr = "",
                                                    std::shared_ptr<THTTPRIO> rio = nullptr);

}  // namespace glossix::client
