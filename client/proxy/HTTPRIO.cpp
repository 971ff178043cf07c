/*
 * Implements the proxy's calls. Each typed operation packs its arguments into Values for Invoke,
 * which gets the SOAP action and endpoint from PrepareBinding, writes the request with the
 * converter, posts it over the transport and decodes the result. A binding is either direct (a
 * URL) or goes through a WSDL document, whose port is read at the first call and cached in
 * wsdlPort_. Every binding setter drops that cache, so the next call reads the document again.
 */
#include "client/proxy/HTTPRIO.h"

#include <mutex>

#include "client/proxy/WsdlLoader.h"
#include "contract/Errors.h"
#include "contract/InvContext.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"

namespace glossix::client {

namespace {

void RegisterContractOnce() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterIGlossixSrvc(); });
}

}  // namespace

THTTPRIO::THTTPRIO() { RegisterContractOnce(); }

THTTPRIO::~THTTPRIO() = default;

void THTTPRIO::SetURL(const std::string& url) {
  // The transport goes first: when it raises for an invalid URL, the binding fields stay as they
  // were. An empty URL keeps the WSDL fields, so a WSDL binding can take over.
  transport_.SetURL(url);
  directBinding_ = !url.empty();
  if (directBinding_) {
    wsdlLocation_.clear();
    service_.clear();
    port_.clear();
  }
  wsdlPort_.reset();
}

void THTTPRIO::SetWSDLLocation(const std::string& location) {
  // Only a non-empty location ends a direct binding; an empty one leaves the URL in use.
  if (!location.empty() && directBinding_) {
    transport_.SetURL("");
    directBinding_ = false;
  }
  wsdlLocation_ = location;
  wsdlPort_.reset();
}

void THTTPRIO::SetService(const std::string& service) {
  service_ = service;
  wsdlPort_.reset();
}

void THTTPRIO::SetPort(const std::string& port) {
  port_ = port;
  wsdlPort_.reset();
}

std::string THTTPRIO::PrepareBinding(const MethodInfo& method) {
  const std::string registered = InvRegistry().GetActionURIOfInfo(IGlossixServiceInfo(), method.name);
  // A direct binding takes the registered action and never loads the document.
  if (directBinding_) return registered;
  if (wsdlLocation_.empty())
    throw Exception(
        "No WSDL or URL property was set in the THTTPRIO component. You must set the WSDL or URL property "
        "before invoking the Web Service");
  // When loading or reading raises, wsdlPort_ stays empty and the next call tries again.
  if (!wsdlPort_) {
    TWsdlPort found = ReadWsdlPort(LoadWsdlDocument(wsdlLocation_), wsdlLocation_, service_, port_);
    transport_.SetURL(found.address);
    wsdlPort_ = std::move(found);
  }
  auto action = wsdlPort_->soapActions.find(method.name);
  // The document's action for the operation overrides the registered one.
  return action != wsdlPort_->soapActions.end() ? action->second : registered;
}

Value THTTPRIO::Invoke(int method, std::vector<Value> args) {
  const InterfaceInfo& intf = IGlossixServiceInfo();
  // An operation index outside the contract raises std::out_of_range.
  const MethodInfo& info = intf.methods.at(method);
  // This runs before the request is written, so a WSDL binding has set the transport's URL by
  // then.
  transport_.SetSoapAction(PrepareBinding(info));
  TInvContext ctx(info);
  for (size_t i = 0; i < args.size(); ++i) ctx.Param(i) = std::move(args[i]);
  const std::string request = converter_.WriteRequest(intf, method, ctx);
  const std::string response = transport_.Execute(request);
  converter_.ReadResponse(response, intf, method, ctx);
  return std::move(ctx.Result());
}

TGroupPtr THTTPRIO::addGroup(const std::u16string& name) {
  return FromValueRecord<TGroup>(Invoke(opAddGroup, {name}));
}

TGroupPtr THTTPRIO::modifyGroup(int32_t id, const std::u16string& name) {
  return FromValueRecord<TGroup>(Invoke(opModifyGroup, {id, name}));
}

TExpressionPtr THTTPRIO::addExpression(int32_t id, const std::string& lang, int32_t gid,
                                       const std::u16string& expression) {
  return FromValueRecord<TExpression>(Invoke(opAddExpression, {id, lang, gid, expression}));
}

TExpressionPtr THTTPRIO::modifyExpression(int32_t id, const std::string& lang, int32_t gid,
                                          const std::u16string& expression) {
  return FromValueRecord<TExpression>(Invoke(opModifyExpression, {id, lang, gid, expression}));
}

TArrayOfGroup THTTPRIO::getGroups() { return FromValueArray<TGroup>(Invoke(opGetGroups, {})); }

TExpressionPtr THTTPRIO::getWordById(int32_t id, const std::string& lang) {
  return FromValueRecord<TExpression>(Invoke(opGetWordById, {id, lang}));
}

bool THTTPRIO::deleteWord(int32_t id, const std::string& lang) {
  Value result = Invoke(opDeleteWord, {id, lang});
  const bool* flag = std::get_if<bool>(&result);
  // A result that is not a bool reads as false.
  return flag != nullptr && *flag;
}

TArrayOfExpression THTTPRIO::getWordsByGroupId(int32_t gid, const std::string& lang) {
  return FromValueArray<TExpression>(Invoke(opGetWordsByGroupId, {gid, lang}));
}

}  // namespace glossix::client
