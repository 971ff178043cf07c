/*
 * Links the web dispatch to the SOAP invoker: DispatchRequest, registered for POST on paths
 * matching "soap*", reads the envelope, splits a multipart/related body into envelope and
 * attachments, hands the call to the invoker and frames its answer as plain XML or as a multipart
 * reply. A body shorter than its content length is completed by reading from the client. Every
 * response body is set as a stream over an in-memory string. Any exception becomes the
 * dispatcher's fixed fault, framed in the request's form.
 */
#include "server/soap/SOAPDispatcher.h"

#include <algorithm>
#include <sstream>

#include "contract/Errors.h"
#include "contract/soap/SoapFault.h"
#include "server/http/WebErrors.h"

namespace glossix::web {

namespace {

std::string XmlContentType(const TSOAPConvertOptions& options) {
  return options.Has(soUTF8InHeader) ? "text/xml; charset=\"utf-8\"" : "text/xml";
}

void SetStreamBody(TCGIResponse& response, std::string body) {
  // The body moves into the stream, so the response holds its own text and nothing refers to the
  // caller's string afterwards.
  response.SetContentStream(std::make_unique<std::istringstream>(std::move(body)));
}

// Writes the dispatcher's fixed fault; false when that fails too.
bool WriteDispatcherFault(TCGIResponse& response, const TSOAPConvertOptions& options, bool mime,
                          const std::string& message) {
  try {
    // With soReturnSuccessForFault set the fault goes out under 200, otherwise under 500.
    response.SetStatusCode(options.Has(soReturnSuccessForFault) ? 200 : 500);
    std::string fault = FixedFaultText(message);
    if (mime) {
      response.ContentType = MimeResponseContentType();
      response.ContentVersion = "MIME-Version: 1.0";
      SetStreamBody(response, MimeFaultBody(fault, XmlContentType(options)));
    } else {
      response.ContentType = XmlContentType(options);
      SetStreamBody(response, std::move(fault));
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string_view ReadRequestStream(TCGIRequest& request, std::string& stream) {
  const long long length = request.ContentLength();
  if (length < 0) throw EWriteError("Stream write error");
  const std::string& body = request.Content();
  // When the request already holds the whole length, the view borrows its body and `stream` stays
  // untouched; otherwise the bytes are gathered in `stream`, which the caller must keep alive as
  // long as the envelope.
  if (static_cast<long long>(body.size()) >= length) return std::string_view(body).substr(0, length);
  stream = body;
  // Any bytes still missing come from the client, in pieces as they arrive.
  constexpr size_t kPiece = 65536;
  while (static_cast<long long>(stream.size()) < length) {
    // For example a length of 200000 with 10000 bytes already read asks for 65536, 65536 and 58928
    // bytes.
    size_t want = static_cast<size_t>(std::min<long long>(length - stream.size(), kPiece));
    size_t old = stream.size();
    stream.resize(old + want);
    size_t got = request.ReadClient(stream.data() + old, want);
    // Shrinking to what arrived keeps a short read from leaving zero bytes in the envelope.
    stream.resize(old + got);
    // Zero bytes means the client's input ended; the check below turns the shortfall into a read
    // error.
    if (got == 0) break;
  }
  if (static_cast<long long>(stream.size()) < length) throw EReadError("Stream read error");
  return stream;
}

bool THTTPSoapDispatcher::DispatchRequest(TCGIRequest& request, TCGIResponse& response) {
  // Decided before anything is read, so that even an early fault takes the request's form.
  const bool mime = IsMultipartRelated(request.ContentType());
  TSOAPConvertOptions options;
  try {
    if (dispatcher_ == nullptr) throw Exception("No Dispatcher set");
    options = dispatcher_->ConverterOptions();

    std::string soapAction = request.GetFieldByName("SOAPAction");
    if (soapAction.empty()) soapAction = request.GetFieldByName("HTTP_SOAPACTION");
    const std::string path = request.PathInfo();

    std::string gathered, mimeEnvelope;
    // Declared here so that the envelope view stays valid through the call.
    std::string_view envelope = ReadRequestStream(request, gathered);
    TWebServiceBindingType bindingType = btSoap;
    if (mime) {
      std::vector<MimePart> parts = ParseMultipart(envelope, MimeBoundaryOf(request.ContentType()));
      // ParseMultipart never returns an empty list; the envelope moves into mimeEnvelope, which
      // the view then points into.
      mimeEnvelope = std::move(parts.front().body);
      envelope = mimeEnvelope;
      parts.erase(parts.begin());
      dispatcher_->SetAttachments(std::move(parts));
      bindingType = btMime;
    }

    std::string answer;
    dispatcher_->DispatchSOAP(path, soapAction, envelope, answer, bindingType);

    // The reply's form follows bindingType as the invoker left it, not the request's form.
    if (bindingType == btSoap) {
      response.ContentType = XmlContentType(options);
      SetStreamBody(response, std::move(answer));
    } else {
      response.ContentType = MimeResponseContentType();
      response.ContentVersion = "MIME-Version: 1.0";
      SetStreamBody(response, MimeResponseBody(answer, XmlContentType(options)));
    }
    return true;
  } catch (const std::exception& e) {
    // The exception's message becomes the fault text; a raised object that is no std::exception
    // gives an empty one.
    return WriteDispatcherFault(response, options, mime, ErrorMessage(e));
  } catch (...) {
    return WriteDispatcherFault(response, options, mime, "");
  }
}

}  // namespace glossix::web
