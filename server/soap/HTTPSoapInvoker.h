// THTTPSoapInvoker: the SOAP side of the endpoint. It binds a call to a
// registered interface and class, decodes the request with its converter,
// makes one service object for the call, runs the operation and encodes the
// result or a fault. IHTTPSoapDispatch is the link the dispatcher calls it by.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/AccessRule.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/soap/OPToSoapDomConvert.h"
#include "contract/xml/XmlDocument.h"
#include "server/soap/MimeMultipart.h"

namespace glossix::web {

// Form of a message: plain SOAP or MIME multipart/related.
enum TWebServiceBindingType { btSoap, btMime };

// A call the service refused for its caller: answered 401 with a challenge
// for `realm` when nobody is signed in, else 403.
struct CallRefusal {
  bool signInNeeded = false;
  std::string realm;
};

class IHTTPSoapDispatch {
 public:
  virtual ~IHTTPSoapDispatch() = default;
  // The options of the converter behind this link.
  virtual TSOAPConvertOptions ConverterOptions() const = 0;
  // The parts of a MIME request after the envelope, kept for the next call.
  virtual void SetAttachments(std::vector<MimePart> attachments) = 0;
  // Who makes the next call, as the web server reported it.
  virtual void SetCaller(CallerIdentity caller) = 0;
  // Set when the last call was refused for its caller (its fault is the response).
  virtual std::optional<CallRefusal> Refusal() const = 0;
  // Handles one call: writes the response or fault envelope into `response`.
  // `bindingType` comes in as the request's form and goes out as the form the
  // response is to take. Binding failures are raised; every error of the call
  // itself ends up as a fault envelope in `response`.
  virtual void DispatchSoap(const std::string& path, const std::string& soapAction,
                            std::string_view request, std::string& response,
                            TWebServiceBindingType& bindingType) = 0;
};

class THTTPSoapInvoker : public IHTTPSoapDispatch {
 public:
  // The converter starts with soSendMultiRefObj, soTryAllSchema and soRootRefNodesToBody.
  THTTPSoapInvoker();

  TOPToSoapDomConvert& Converter() { return *converter_; }
  // Bounds on the request envelopes it decodes (none at first); they outlive
  // a converter made afresh after a decoding error.
  void SetParseLimits(const xml::XmlParseLimits& limits) { parseLimits_ = limits; }
  TSOAPConvertOptions ConverterOptions() const override { return converter_->Options; }
  void SetAttachments(std::vector<MimePart> attachments) override { attachments_ = std::move(attachments); }
  const std::vector<MimePart>& Attachments() const { return attachments_; }
  void SetCaller(CallerIdentity caller) override { caller_ = std::move(caller); }
  std::optional<CallRefusal> Refusal() const override { return refusal_; }

  void DispatchSoap(const std::string& path, const std::string& soapAction, std::string_view request,
                    std::string& response, TWebServiceBindingType& bindingType) override;

 private:
  // Decodes, calls and encodes for the bound interface and class.
  void Invoke(const InterfaceEntry& entry, std::string_view request, std::string& response,
              TWebServiceBindingType& bindingType);

  std::unique_ptr<TOPToSoapDomConvert> converter_;
  xml::XmlParseLimits parseLimits_;
  std::vector<MimePart> attachments_;
  CallerIdentity caller_;
  std::optional<CallRefusal> refusal_;
};

// The converter options of the server's endpoint.
TSOAPConvertOptions ServerConvertOptions();

}  // namespace glossix::web
