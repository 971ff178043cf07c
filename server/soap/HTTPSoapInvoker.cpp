#include "server/soap/HTTPSoapInvoker.h"

#include "contract/Errors.h"
#include "server/http/WebErrors.h"

namespace glossix::web {

namespace {

// An action that asks for binding by path: empty, or a pair of double quotes alone.
bool BindsByPath(const std::string& soapAction) { return soapAction.empty() || soapAction == "\"\""; }

std::string InterfaceDisplayName(const InterfaceEntry& entry) {
  if (entry.info == nullptr) return "(Unknown)";
  return entry.info->unitName + "." + entry.info->name;
}

// Runs `step`; a raised object that is no std::exception is passed on as an
// error with an empty message, so that it can still become a fault.
template <typename Step, typename OnError>
void Guarded(Step step, OnError onError) {
  try {
    step();
  } catch (const std::exception& e) {
    onError(e);
  } catch (...) {
    onError(Exception(""));
  }
}

}  // namespace

TSOAPConvertOptions ServerConvertOptions() {
  return {soSendMultiRefObj, soTryAllSchema, soRootRefNodesToBody};
}

THTTPSoapInvoker::THTTPSoapInvoker() : converter_(std::make_unique<TOPToSoapDomConvert>()) {
  converter_->Options = ServerConvertOptions();
}

void THTTPSoapInvoker::DispatchSoap(const std::string& path, const std::string& soapAction,
                                    std::string_view request, std::string& response,
                                    TWebServiceBindingType& bindingType) {
  std::optional<InterfaceEntry> entry;
  if (!BindsByPath(soapAction)) {
    entry = InvRegistry().BindSoapAction(soapAction);
    if (!entry)
      throw EInvokeBindingError("No interface  registered for soap action '" + soapAction + "'");
  } else {
    size_t slash = path.rfind('/');
    entry = InvRegistry().EntryByName(slash == std::string::npos ? path : path.substr(slash + 1));
    if (!entry) throw EInvokeBindingError("No interface  registered for URL '" + path + "'");
  }
  if (entry->implementation == nullptr || entry->info == nullptr)
    throw EInvokeBindingError("No invokable class registered that implements interface " +
                              InterfaceDisplayName(*entry) + " of (soap action/path) " +
                              (BindsByPath(soapAction) ? path : soapAction));
  Invoke(*entry, request, response, bindingType);
}

void THTTPSoapInvoker::Invoke(const InterfaceEntry& entry, std::string_view request,
                              std::string& response, TWebServiceBindingType& bindingType) {
  const InterfaceInfo& intf = *entry.info;
  response.clear();
  refusal_.reset();
  // Declared first so that it outlives the context, also when a fault cannot be written.
  std::shared_ptr<TInvokableClass> service;

  // Prepare and decode. A decoding error is written by a converter made afresh
  // with the default options, which stays in place for the invoker's life (one request).
  auto context = std::make_unique<TInvContext>();
  int methodIndex = -1;
  bool decoded = false;
  Guarded(
      [&] {
        converter_->Options.Set(soDocument, entry.documentStyle);
        methodIndex = converter_->ReadRequest(request, intf, *context, parseLimits_);
        context->SetCaller(caller_);
        decoded = true;
      },
      [&](const std::exception& error) {
        converter_ = std::make_unique<TOPToSoapDomConvert>();
        converter_->Options = DefaultConvertOptions();
        response = converter_->WriteFault(error);
      });
  if (!decoded) return;

  // Service object, call and encoding; any error here is written by this converter.
  Guarded(
      [&] {
        if (entry.implementation->create) service = entry.implementation->create();
        if (!service) throw Exception("No class registered for invokable interface " + intf.name);
        if (methodIndex < 0 || methodIndex >= static_cast<int>(intf.methods.size()))
          throw ESOAPDomConvertError("No operation element found in SOAP Body");
        // No operation of a registered interface takes or returns an attachment.
        bindingType = btSoap;
        service->Invoke(intf, methodIndex, *context);
        attachments_.clear();
        response = converter_->WriteResponse(intf, methodIndex, *context);
      },
      [&](const std::exception& error) {
        if (auto* refused = dynamic_cast<const ECallRefused*>(&error))
          refusal_ = CallRefusal{refused->SignInNeeded(), refused->Realm()};
        response = converter_->WriteFault(error);
      });

  // The context, with every record of the call, goes before the service object.
  context.reset();
  service.reset();
}

}  // namespace glossix::web
