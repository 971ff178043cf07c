// The SOAP message converter: writes and reads the RPC/encoded envelopes of
// one call. A converter lives as long as its owner; its per-message state is
// reset at the start of every message and cleared at its end, also after errors.
// A converter belongs to one thread at a time (its owner's: a proxy, or one
// request's invoker); only the registries it reads are shared between threads.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "contract/InvContext.h"
#include "contract/OptionSet.h"
#include "contract/Rtti.h"
#include "contract/xml/XmlDocument.h"

namespace glossix {

// Options of the converter. Only those marked "read" change what the
// converter or the SOAP endpoint does; the others are accepted, kept and
// compared, and never read.
enum TSOAPConvertOption {
  soSendUntyped,               // never read
  soSendMultiRefObj,           // read: records as multi-reference elements
  soSendMultiRefArray,         // never read
  soTryAllSchema,              // never read
  soRootRefNodesToBody,        // read: multi-reference elements as children of the Body
  soUTF8InHeader,              // read: the endpoint names the charset in its content type
  soDocument,                  // never read
  soReturnSuccessForFault,     // read: the endpoint answers its own fault with status 200
  soUTF8EncodeXML,             // never read
  soDontSendEmptyNodes,        // never read
  soCacheMimeResponse,         // never read
  soDontClearOutBoundHeaders,  // never read
  soCustomFaultAtDetailsNode,  // never read
  soLiteralParams,             // never read
  soXXXXHdr,                   // never read
  soOptionCount
};

using TSOAPConvertOptions = OptionSet<TSOAPConvertOption, soOptionCount>;

// The class's default setting (the one the client's proxy uses).
TSOAPConvertOptions DefaultConvertOptions();

class TOPToSoapDomConvert {
 public:
  TOPToSoapDomConvert();

  TSOAPConvertOptions Options;
  std::string Encoding;  // empty: UTF-8 without an encoding declaration
  // Arrays of records, the long lists of a message, are written as text
  // straight into the message and read without keeping a document tree: the
  // same bytes and the same values as node by node, in a fraction of the time
  // and memory. Off, they go node by node (for tests and benchmarks that set
  // the two side by side).
  bool DirectRecordArrays = true;

  // Client: the request envelope of operation `methodIndex` with the arguments of `ctx`.
  std::string WriteRequest(const InterfaceInfo& intf, int methodIndex, const TInvContext& ctx);
  // Server: selects the operation from the Body and fills `ctx` (SetMethod plus arguments).
  // Returns the operation's index, or -1 when the Body holds no element. A
  // request over `limits` is refused as malformed (EDOMParseError).
  int ReadRequest(std::string_view bytes, const InterfaceInfo& intf, TInvContext& ctx,
                  const xml::XmlParseLimits& limits = {});
  // Server: the response envelope with the result of `ctx`.
  std::string WriteResponse(const InterfaceInfo& intf, int methodIndex, const TInvContext& ctx);
  // Server: the fault envelope for an error that ended the call.
  std::string WriteFault(const std::exception& error);
  // Client: decodes the result into ctx.Result(), or raises the fault's error.
  void ReadResponse(std::string_view bytes, const InterfaceInfo& intf, int methodIndex, TInvContext& ctx);
};

}  // namespace glossix
