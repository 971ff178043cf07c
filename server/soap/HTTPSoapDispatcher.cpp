/*
 * Turns one HTTP request into a call of the SOAP invoker and the invoker's answer into the
 * response. DispatchRequest takes the body through ReadRequestStream, which only views what the
 * request has already read; a multipart/related body is split, its first part becoming the
 * envelope and the rest going to the invoker as attachments. The caller is handed over before the
 * call and any refusal is read back after it to pick 401 or 403. Every exception, the invoker's
 * included, becomes the fixed fault through WriteDispatcherFault, framed in the request's form.
 */
#include "server/soap/HTTPSoapDispatcher.h"

#include <algorithm>

#include "contract/Errors.h"
#include "contract/soap/SoapFault.h"
#include "server/http/WebErrors.h"

namespace glossix::web {

namespace {

std::string XmlContentType(const TSOAPConvertOptions& options) {
  // The charset is named only with soUTF8InHeader; the same text serves the plain reply and the
  // root part of a multipart one.
  return options.Has(soUTF8InHeader) ? "text/xml; charset=\"utf-8\"" : "text/xml";
}

// Writes the dispatcher's fixed fault; false when that fails too.
bool WriteDispatcherFault(TCGIResponse& response, const TSOAPConvertOptions& options, bool mime,
                          const std::string& message) {
  try {
    // With soReturnSuccessForFault set the fault goes out under 200, otherwise under 500.
    response.SetStatusCode(options.Has(soReturnSuccessForFault) ? 200 : 500);
    std::string fault = FixedFaultText(message);
    // The fault takes the request's form, since the failure may come before the invoker has said
    // which form the answer takes.
    if (mime) {
      response.ContentType = MimeResponseContentType();
      response.ContentVersion = "MIME-Version: 1.0";
      response.SetContent(MimeFaultBody(fault, XmlContentType(options)));
    } else {
      response.ContentType = XmlContentType(options);
      response.SetContent(std::move(fault));
    }
    return true;
  } catch (...) {
    // Any exception while building or setting the fault is swallowed so that the caller sees
    // false.
    return false;
  }
}

}  // namespace

std::string_view ReadRequestStream(const TCGIRequest& request) {
  const long long length = request.ContentLength();
  if (length < 0) throw EWriteError("Stream write error");
  // The request read the body up to its content length or to the end of the
  // client's input, whichever came first: a shorter body is all there is.
  const std::string& body = request.Content();
  if (static_cast<long long>(body.size()) < length) throw EReadError("Stream read error");
  // Bytes past the content length are cut off; the view borrows the request's body and is valid
  // only while the request lives.
  return std::string_view(body).substr(0, static_cast<size_t>(length));
}

bool THTTPSoapDispatcher::DispatchRequest(TCGIRequest& request, TCGIResponse& response) {
  const bool mime = IsMultipartRelated(request.ContentType());
  // Default options let a fault raised before the invoker is asked, such as a missing dispatcher,
  // still be written.
  TSOAPConvertOptions options;
  try {
    if (dispatcher_ == nullptr) throw Exception("No Dispatcher set");
    options = dispatcher_->ConverterOptions();

    std::string soapAction = request.GetFieldByName("SOAPAction");
    if (soapAction.empty()) soapAction = request.GetFieldByName("HTTP_SOAPACTION");
    const std::string path = request.PathInfo();

    std::string mimeEnvelope;
    std::string_view envelope = ReadRequestStream(request);
    TWebServiceBindingType bindingType = btSoap;
    if (mime) {
      std::vector<MimePart> parts = ParseMultipart(envelope, MimeBoundaryOf(request.ContentType()));
      // ParseMultipart raises rather than return no part, so the first part exists; its body moves
      // into mimeEnvelope, which must outlive DispatchSoap because the view now points into it.
      mimeEnvelope = std::move(parts.front().body);
      envelope = mimeEnvelope;
      parts.erase(parts.begin());
      dispatcher_->SetAttachments(std::move(parts));
      bindingType = btMime;
    }

    std::string answer;
    // Set before DispatchSoap, since THTTPSoapInvoker copies the caller into the call's context
    // while decoding.
    dispatcher_->SetCaller({request.RemoteUser(), request.RemoteAddress()});
    dispatcher_->DispatchSoap(path, soapAction, envelope, answer, bindingType);
    // The refusal's fault is already in answer, so only the status and the challenge change; for
    // example a call with nobody signed in gets 401 and a Basic challenge for the refusal's realm.
    if (std::optional<CallRefusal> refusal = dispatcher_->Refusal()) {
      response.SetStatusCode(refusal->signInNeeded ? 401 : 403);
      if (refusal->signInNeeded) response.WWWAuthenticate = BasicChallenge(refusal->realm);
    }

    // bindingType holds the form left by the invoker; THTTPSoapInvoker sets btSoap before it runs
    // an operation, so only a decoding fault of a multipart request goes out framed.
    if (bindingType == btSoap) {
      response.ContentType = XmlContentType(options);
      response.SetContent(std::move(answer));
    } else {
      response.ContentType = MimeResponseContentType();
      response.ContentVersion = "MIME-Version: 1.0";
      response.SetContent(MimeResponseBody(answer, XmlContentType(options)));
    }
    return true;
  } catch (const std::exception& e) {
    return WriteDispatcherFault(response, options, mime, ErrorMessage(e));
  } catch (...) {
    return WriteDispatcherFault(response, options, mime, "");
  }
}

}  // namespace glossix::web
