// The platform's scalar types as the contract uses them.
#pragma once

#include "contract/Rtti.h"

namespace glossix {

const TypeInfo& TypeInteger();
const TypeInfo& TypeString();      // 8-bit text in the host code page
const TypeInfo& TypeWideString();  // UTF-16 text
const TypeInfo& TypeBoolean();

// The namespaces of XML Schema and SOAP 1.1 that messages and documents use.
inline constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kXsi1999Namespace = "http://www.w3.org/1999/XMLSchema-instance";
inline constexpr const char* kXsi2000Namespace = "http://www.w3.org/2000/10/XMLSchema-instance";
inline constexpr const char* kSoapEnvNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoapEncNamespace = "http://schemas.xmlsoap.org/soap/encoding/";

}  // namespace glossix
