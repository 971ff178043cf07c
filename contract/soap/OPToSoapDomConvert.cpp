// The converter's five operations over the per-message writer and reader.
#include "contract/soap/OPToSoapDomConvert.h"

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/Scalars.h"
#include "contract/TextUtil.h"
#include "contract/soap/ArrayResponseReader.h"
#include "contract/soap/SoapFault.h"
#include "contract/soap/SoapReader.h"
#include "contract/soap/SoapWriter.h"

namespace glossix {

using soap::SoapReader;
using soap::SoapWriter;

// Of these five options, only soSendMultiRefObj and soRootRefNodesToBody are read by the
// converter. The rest are only carried in the set.
TSOAPConvertOptions DefaultConvertOptions() {
  return {soSendMultiRefObj, soTryAllSchema, soRootRefNodesToBody, soCacheMimeResponse, soUTF8EncodeXML};
}

TOPToSoapDomConvert::TOPToSoapDomConvert() : Options(DefaultConvertOptions()) {}

namespace {

// Checks the index against the interface's method list. A negative index or one past the end
// throws with the interface's name, so the callers can index intf.methods directly once this
// returns.
const MethodInfo& MethodAt(const InterfaceInfo& intf, int methodIndex) {
  if (methodIndex < 0 || static_cast<size_t>(methodIndex) >= intf.methods.size())
    throw ESOAPDomConvertError("Invalid method index " + std::to_string(methodIndex) + " for interface '" +
                               intf.name + "'");
  return intf.methods[methodIndex];
}

// An element with encodingStyle in the envelope namespace must name SOAP 1.1 encoding.
void CheckEncodingStyle(xml::XmlNode element) {
  // An absent attribute passes. Any other value must equal the SOAP encoding namespace exactly,
  // with no trimming or case folding, or the call throws.
  std::optional<std::string> style = element.AttributeNS(kSoapEnvNamespace, "encodingStyle");
  if (style && *style != kSoapEncNamespace)
    throw ESOAPDomConvertError("Unsupported SOAP encodingStyle " + Utf8ToAnsi(*style));
}

// Header entries: none is understood here, so a mandatory one is refused.
void ReadHeader(xml::XmlNode header) {
  SoapReader reader(header);
  for (xml::XmlNode entry = header.FirstElementChild(); entry; entry = entry.NextElementSibling()) {
    // Each entry is resolved through its href first, so mustUnderstand is read from the element it
    // points to. "1" or any case of "true" throws with fault code MustUnderstand; "0", "false" or
    // other text passes.
    xml::XmlNode resolved = reader.Resolve(entry);
    std::optional<std::string> must = resolved.Attribute("mustUnderstand");
    if (must && (*must == "1" || SameTextAscii(*must, "true")))
      throw ERemotableException("Soap header " + Utf8ToAnsi(resolved.LocalName()) +
                                    " with attribute 'mustUnderstand' set to true was not handled",
                                "MustUnderstand");
  }
}

bool IsSoapEnvelope(xml::XmlNode element) {
  // A null node fails before any name is read. The prefix plays no part, only the local name and
  // namespace.
  return element && element.LocalName() == "Envelope" && element.NamespaceURI() == kSoapEnvNamespace;
}

// The child of the response element that holds the result, or null.
xml::XmlNode FindResultElement(xml::XmlNode response, const InterfaceInfo& intf) {
  xml::XmlNode first = response.FirstElementChild();
  // With no child this returns null, and a single child is returned whatever its name. Names are
  // compared only when there are two or more children.
  if (!first || !first.NextElementSibling()) return first;
  std::vector<std::string> names;
  std::string all = InvRegistry().GetReturnNames(intf);
  // Splits the return names on ';' and drops empty pieces. For example, "return;;Result" gives two
  // names and an empty string gives none, so FindResultElement then returns null for a multi-child
  // element.
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) names.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  // The outer loop runs over children, so the earliest child matching any name wins, not the child
  // matching the first name.
  for (xml::XmlNode c = first; c; c = c.NextElementSibling())
    for (const std::string& name : names)
      if (SameTextAscii(c.LocalName(), name)) return c;
  return {};
}

}  // namespace

std::string TOPToSoapDomConvert::WriteRequest(const InterfaceInfo& intf, int methodIndex, const TInvContext& ctx) {
  const MethodInfo& method = MethodAt(intf, methodIndex);
  SoapWriter writer(Options, Encoding);
  writer.SetDirectRecordArrays(DirectRecordArrays);
  xml::XmlNode body = writer.AddBody();
  // In requests the multi-reference root is always the Body, whatever soRootRefNodesToBody says.
  writer.SetRoot(body);
  xml::XmlNode operation = writer.AddElementWithGeneratedPrefix(
      body, InvRegistry().GetMethExternalName(intf, method.name), InvRegistry().GetNamespace(intf));
  body.SetAttributeNS(kSoapEnvNamespace, "SOAP-ENV:encodingStyle", kSoapEncNamespace);
  for (size_t i = 0; i < method.params.size(); ++i) {
    const ParamInfo& param = method.params[i];
    static const Value kNone;
    // When ctx has no method, or fewer parameter slots than the method declares, each missing
    // argument is written from an empty Value instead of indexing past the context.
    const size_t slots = ctx.Method() ? ctx.Method()->params.size() : 0;
    const Value& value = i < slots ? ctx.Param(i) : kNone;
    writer.WriteValue(operation, InvRegistry().GetParamExternalName(intf, method.name, param.name), *param.type,
                      value);
  }
  return writer.Serialize();
}

std::string TOPToSoapDomConvert::WriteResponse(const InterfaceInfo& intf, int methodIndex, const TInvContext& ctx) {
  const MethodInfo& method = MethodAt(intf, methodIndex);
  SoapWriter writer(Options, Encoding);
  writer.SetDirectRecordArrays(DirectRecordArrays);
  xml::XmlNode body = writer.AddBody();
  body.SetAttributeNS(kSoapEnvNamespace, "SOAP-ENV:encodingStyle", kSoapEncNamespace);
  xml::XmlNode response = writer.AddElementWithGeneratedPrefix(
      body, InvRegistry().GetMethExternalName(intf, method.name) + "Response", InvRegistry().GetNamespace(intf));
  // With soRootRefNodesToBody, multi-reference elements go beside the response element in the
  // Body; without it they go inside the response element.
  writer.SetRoot(Options.Has(soRootRefNodesToBody) ? body : response);
  // The result element is always named "return". A method without a result leaves the response
  // element empty.
  if (method.result != nullptr) writer.WriteValue(response, "return", *method.result, ctx.Result());
  return writer.Serialize();
}

std::string TOPToSoapDomConvert::WriteFault(const std::exception& error) {
  return soap::WriteFaultEnvelope(Options, Encoding, error);
}

int TOPToSoapDomConvert::ReadRequest(std::string_view bytes, const InterfaceInfo& intf, TInvContext& ctx,
                                     const xml::XmlParseLimits& limits) {
  xml::XmlDocument doc = xml::XmlDocument::Parse(bytes, {.limits = limits});
  xml::XmlNode envelope = doc.DocumentElement();
  // The envelope must have some child node, but any further child that is neither Header nor Body
  // is passed over silently.
  if (!IsSoapEnvelope(envelope) || !envelope.HasChildNodes()) throw ESOAPDomConvertError("Invalid SOAP request");

  int methodIndex = -1;
  bool bodySeen = false;
  for (xml::XmlNode child = envelope.FirstElementChild(); child; child = child.NextElementSibling()) {
    if (child.LocalName() == "Header") {
      ReadHeader(child);
      continue;
    }
    if (child.LocalName() != "Body") continue;
    if (bodySeen) throw ESOAPDomConvertError("Multiple body elements not supported");
    bodySeen = true;
    // The envelope's encodingStyle is checked only once a Body is reached. It is checked before
    // the operation's, and then each matched parameter's is checked as it is read.
    CheckEncodingStyle(envelope);
    xml::XmlNode operation = child.FirstElementChild();
    if (!operation) continue;  // no operation named: the caller answers with a fault
    CheckEncodingStyle(operation);
    std::string name = InvRegistry().GetMethInternalName(intf, std::string(operation.LocalName()));
    // The method is looked up by its internal name together with the operation's count of element
    // children.
    methodIndex = GetMethodByName(intf, name, static_cast<int>(operation.ElementChildCount()));
    if (methodIndex < 0)
      throw ESOAPDomConvertError("No method named '" + Utf8ToAnsi(operation.LocalName()) +
                                 "' is supported by interface '" + intf.name + "'");
    const MethodInfo& method = intf.methods[methodIndex];
    ctx.SetMethod(method);
    SoapReader reader(operation);
    // For each parameter, the first child whose local name matches the external name
    // case-insensitively is decoded. A parameter with no matching child leaves its slot in ctx as
    // it was.
    for (size_t i = 0; i < method.params.size(); ++i) {
      std::string external = InvRegistry().GetParamExternalName(intf, method.name, method.params[i].name);
      for (xml::XmlNode p = operation.FirstElementChild(); p; p = p.NextElementSibling()) {
        if (!SameTextAscii(p.LocalName(), external)) continue;
        CheckEncodingStyle(p);
        ctx.Param(i) = reader.ReadValue(p, *method.params[i].type);
        break;
      }
    }
  }
  // Stays -1 when there is no Body or the Body has no element child.
  return methodIndex;
}

void TOPToSoapDomConvert::ReadResponse(std::string_view bytes, const InterfaceInfo& intf, int methodIndex,
                                       TInvContext& ctx) {
  const MethodInfo& method = MethodAt(intf, methodIndex);
  if (ctx.Method() != &method) ctx.SetMethod(method);
  // When the streaming reader declines the message, the same bytes are parsed again as a tree
  // below. Every error therefore comes from the tree path.
  if (DirectRecordArrays) {
    if (std::optional<Value> list = soap::ReadRecordArrayResponse(bytes, intf, method)) {
      ctx.Result() = std::move(*list);
      return;
    }
  }
  // Unlike ReadRequest, no parse limits are passed here.
  xml::XmlDocument doc = xml::XmlDocument::Parse(bytes);
  xml::XmlNode envelope = doc.DocumentElement();
  if (!envelope) throw ESOAPDomConvertError("Invalid SOAP Response");
  if (!IsSoapEnvelope(envelope))
    throw ESOAPDomConvertError(std::string("DocumentElement ") + kSoapEnvNamespace + ":Envelope expected, " +
                               Utf8ToAnsi(envelope.NamespaceURI()) + ":" + Utf8ToAnsi(envelope.LocalName()) +
                               " found");
  if (!envelope.HasChildNodes()) throw ESOAPDomConvertError("Invalid SOAP request");

  bool headerSeen = false, bodySeen = false;
  for (xml::XmlNode child = envelope.FirstElementChild(); child; child = child.NextElementSibling()) {
    if (child.LocalName() == "Header") {
      // A second Header is refused here, though ReadRequest accepts several.
      if (headerSeen) throw ESOAPDomConvertError("Invalid SOAP response");
      headerSeen = true;
      ReadHeader(child);
      continue;
    }
    if (child.LocalName() != "Body") continue;
    if (bodySeen) throw ESOAPDomConvertError("Invalid SOAP response");
    bodySeen = true;
    xml::XmlNode message = child.FirstElementChild();
    if (!message) continue;
    // A Fault as the Body's first element raises its error before any result is looked for.
    if (message.LocalName() == "Fault") soap::RaiseFault(message);
    if (method.result == nullptr) continue;
    xml::XmlNode result = FindResultElement(message, intf);
    if (!result) {
      // A missing result element is accepted only for a record result, which leaves ctx.Result()
      // untouched. Any other result type throws, quoting the message's text.
      if (method.result->kind == TypeKind::Record) continue;
      throw ESOAPDomConvertError("SOAP Response Packet: result element expected, received \"" +
                                 Utf8ToAnsi(message.XmlText()) + "\"");
    }
    SoapReader reader(message);
    // Each body is read with a reader over the response element, so references are followed from
    // there.
    ctx.Result() = reader.ReadValue(result, *method.result);
  }
}

}  // namespace glossix
