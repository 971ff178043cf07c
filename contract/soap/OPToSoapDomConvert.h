// The SOAP message converter: writes and reads the RPC/encoded envelopes of
// one call. A converter lives as long as its owner; its per-message state is
// reset at the start of every message and cleared at its end, also after errors.
#pragma once

#include <bitset>
#include <exception>
#include <string>
#include <string_view>

#include "../InvContext.h"
#include "../Rtti.h"

namespace glossix {

enum TSOAPConvertOption {
  soSendUntyped,
  soSendMultiRefObj,
  soSendMultiRefArray,
  soTryAllSchema,
  soRootRefNodesToBody,
  soUTF8InHeader,
  soDocument,
  soReturnSuccessForFault,
  soUTF8EncodeXML,
  soDontSendEmptyNodes,
  soCacheMimeResponse,
  soDontClearOutBoundHeaders,
  soCustomFaultAtDetailsNode,
  soLiteralParams,
  soXXXXHdr,
  soOptionCount
};

class TSOAPConvertOptions {
 public:
  TSOAPConvertOptions() = default;
  TSOAPConvertOptions(std::initializer_list<TSOAPConvertOption> options) {
    for (auto o : options) bits_.set(o);
  }
  bool Has(TSOAPConvertOption o) const { return bits_.test(o); }
  void Set(TSOAPConvertOption o, bool on = true) { bits_.set(o, on); }
  bool operator==(const TSOAPConvertOptions&) const = default;

 private:
  std::bitset<soOptionCount> bits_;
};

// The class's default setting (the one the client's proxy uses).
TSOAPConvertOptions DefaultConvertOptions();

class TOPToSoapDomConvert {
 public:
  TOPToSoapDomConvert();

  TSOAPConvertOptions Options;
  std::string Encoding;  // empty: UTF-8 without an encoding declaration

  // Client: the request envelope of operation `methodIndex` with the arguments of `ctx`.
  std::string WriteRequest(const InterfaceInfo& intf, int methodIndex, const TInvContext& ctx);
  // Server: selects the operation from the Body and fills `ctx` (SetMethod plus arguments).
  // Returns the operation's index, or -1 when the Body holds no element.
  int ReadRequest(std::string_view bytes, const InterfaceInfo& intf, TInvContext& ctx);
  // Server: the response envelope with the result of `ctx`.
  std::string WriteResponse(const InterfaceInfo& intf, int methodIndex, const TInvContext& ctx);
  // Server: the fault envelope for an error that ended the call.
  std::string WriteFault(const std::exception& error);
  // Client: decodes the result into ctx.Result(), or raises the fault's error.
  void ReadResponse(std::string_view bytes, const InterfaceInfo& intf, int methodIndex, TInvContext& ctx);
};

}  // namespace glossix
