// Fault envelopes: writing one for an error, turning a received Fault
// element into the error it carries, and the endpoint's fixed fault text.
#pragma once

#include <exception>
#include <string>

#include "contract/soap/OPToSoapDomConvert.h"
#include "contract/xml/XmlDocument.h"

namespace glossix {

// The endpoint's fixed fault text for an error message (8-bit text).
std::string FixedFaultText(const std::string& message);

}  // namespace glossix

namespace glossix::soap {

// The fault envelope for `error` (remote errors with actor, code and detail).
std::string WriteFaultEnvelope(const TSOAPConvertOptions& options, const std::string& encoding,
                               const std::exception& error);
// Raises the ERemotableException that the Fault element `fault` describes.
[[noreturn]] void RaiseFault(xml::XmlNode fault);

}  // namespace glossix::soap
