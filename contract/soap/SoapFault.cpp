/*
 * Builds and reads SOAP Fault envelopes. FixedFaultText assembles a Server fault by plain string
 * concatenation and escapes only the message. WriteFaultEnvelope builds a fault through a
 * SoapWriter. It fills in actor, code and a typed detail element only when the error is an
 * ERemotableException. RaiseFault works the other way: it collects faultcode, faultstring,
 * faultactor and detail from a received Fault element and throws an ERemotableException that
 * carries them. Text is converted between 8-bit and UTF-8 at each of these boundaries.
 */
#include "contract/soap/SoapFault.h"

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"
#include "contract/TextUtil.h"
#include "contract/soap/SoapReader.h"
#include "contract/soap/SoapWriter.h"

namespace glossix {

std::string FixedFaultText(const std::string& message) {
  std::string out =
      "<?xml version=\"1.0\" encoding='UTF-8'?> <SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" +
      std::string(kSoapEnvNamespace) +
      "\" ><SOAP-ENV:Body> <SOAP-ENV:Fault> <faultcode>SOAP-ENV:Server</faultcode><faultstring>";
  // The message is 8-bit text. It is converted to UTF-8 before escaping so that it agrees with the
  // UTF-8 prolog above.
  xml::AppendEscapedText(out, AnsiToUtf8(message));
  out += "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return out;
}

namespace soap {

std::string WriteFaultEnvelope(const TSOAPConvertOptions& options, const std::string& encoding,
                               const std::exception& error) {
  SoapWriter writer(options, encoding);
  xml::XmlNode body = writer.AddBody();
  xml::XmlNode fault = body.AppendElement("SOAP-ENV:Fault", kSoapEnvNamespace);
  // Actor and code are appended empty, ahead of faultstring, so the element order stays
  // faultactor, faultcode, faultstring, detail. Their text is set once the error's kind is known.
  xml::XmlNode actor = fault.AppendElement("faultactor");
  xml::XmlNode code = fault.AppendElement("faultcode");
  fault.AppendElement("faultstring").SetText(AnsiToUtf8(ErrorMessage(error)));

  const auto* remote = dynamic_cast<const ERemotableException*>(&error);
  // Any error that is not an ERemotableException gets the generic Server code, an empty faultactor
  // and no detail.
  if (remote == nullptr) {
    code.SetText("SOAP-ENV:Server");
    return writer.Serialize();
  }
  actor.SetText(AnsiToUtf8(remote->FaultActor()));
  code.SetText("SOAP-ENV:" + AnsiToUtf8(remote->FaultCode()));
  const TypeInfo& cls = remote->ClassType();
  auto name = RemTypeRegistry().XmlNameOf(cls);
  // A class with no registered XML name is written under urn:InvokeRegistry, using its type name
  // as the local name.
  if (!name) name = std::pair<std::string, std::string>{"urn:InvokeRegistry", cls.name};
  xml::XmlNode detail = fault.AppendElement("detail");
  xml::XmlNode typed = writer.AddElementWithGeneratedPrefix(detail, name->second, name->first);
  // Making the typed detail element the root means any prefix that xsi:type needs is declared on
  // it, not on the envelope. SetRoot also drops the cached prefixes.
  writer.SetRoot(typed);
  typed.SetAttributeNS(kXsiNamespace, writer.XsiPrefix() + ":type", writer.QualifiedTypeName(cls));
  // ERemotableException publishes no properties, so the element stays empty.
  return writer.Serialize();
}

namespace {

// The text of faultcode, faultstring or faultactor: at most one text or CDATA child.
std::string SingleText(xml::XmlNode element) {
  // An empty element gives an empty string. Several children, or one child that is neither text
  // nor CDATA, raise ESOAPDomConvertError.
  xml::XmlNode first = element.FirstChild();
  if (!first) return {};
  if (first.NextSibling() ||
      (first.Kind() != xml::XmlNodeKind::Text && first.Kind() != xml::XmlNodeKind::CData))
    throw ESOAPDomConvertError("Element does not contain a single text node");
  return first.Text();
}

}  // namespace

void RaiseFault(xml::XmlNode fault) {
  xml::XmlNode code, text, detail, actor;
  // Children are matched by local name, ignoring ASCII case. A repeated name keeps the last match,
  // and other elements are ignored.
  for (xml::XmlNode c = fault.FirstElementChild(); c; c = c.NextElementSibling()) {
    std::string_view name = c.LocalName();
    if (SameTextAscii(name, "faultcode")) code = c;
    else if (SameTextAscii(name, "faultstring")) text = c;
    else if (SameTextAscii(name, "detail")) detail = c;
    else if (SameTextAscii(name, "faultactor")) actor = c;
  }
  std::string message = text ? Utf8ToAnsi(SingleText(text)) : std::string();
  // The code and actor stay UTF-8 here and are converted only when stored below.
  std::string codeText = code ? SingleText(code) : std::string();
  std::string actorText = actor ? SingleText(actor) : std::string();
  // No subclass of ERemotableException is registered by either program, so
  // the detail's type always yields the base class.
  ERemotableException error(message);
  if (actor) error.SetFaultActor(Utf8ToAnsi(actorText));
  if (code) error.SetFaultCode(Utf8ToAnsi(codeText));
  // The detail keeps its whole XML markup, not just its text.
  if (detail) error.SetFaultDetail(Utf8ToAnsi(detail.XmlText()));
  throw error;
}

}  // namespace soap
}  // namespace glossix
