// Loads a WSDL document for the proxy's WSDL binding: over HTTP(S) with a GET
// through a transport of its own, or from a local file.
#pragma once

#include <string>

namespace glossix::client {

// The bytes of the document at `location`. A location that starts with
// "http://" or "https://" (any case, blanks around it ignored) is fetched;
// any other is read as a file. Raises Exception "Unable to load WSDL
// File/Location: %s.  Error [%s]" when fetching or reading fails, and
// "Empty document" when the document holds nothing but blanks.
std::string LoadWsdlDocument(const std::string& location);

}  // namespace glossix::client
