// The service proxy: THTTPRIO implements IGlossixService by one synchronous
// SOAP exchange per call over its HTTP transport (THTTPReqResp, libcurl).
// The proxy owns its transport and its message converter; callers hold the
// proxy through shared references, and records a call returns are theirs.
// A proxy belongs to one thread at a time: threads that call at once (the
// command-line client's import --jobs) each make a proxy of their own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/proxy/HTTPReqResp.h"
#include "client/proxy/WsdlPortReader.h"
#include "contract/IGlossixSrvc.h"
#include "contract/soap/OPToSoapDomConvert.h"

namespace glossix::client {

// Paths of the default addresses (on the local web server).
inline constexpr const char* kDefaultServicePath = "/cgi-bin/glossixServer.cgi/soap/IGlossixService";
inline constexpr const char* kDefaultWsdlPath = "/cgi-bin/glossixServer.cgi/wsdl/IGlossixService";
inline constexpr const char* kDefaultWsdlService = "IGlossixServiceservice";
inline constexpr const char* kDefaultWsdlPort = "IGlossixServicePort";

class THTTPRIO : public IGlossixService {
 public:
  // Registers the client's contract on first use (once per process).
  THTTPRIO();
  ~THTTPRIO() override;
  THTTPRIO(const THTTPRIO&) = delete;
  THTTPRIO& operator=(const THTTPRIO&) = delete;

  // Direct binding. A non-empty URL clears the WSDL binding; an empty one
  // unbinds. Raises the transport's invalid-url error and keeps the old URL.
  void SetURL(const std::string& url);
  // The endpoint in use: the URL set, or the address a WSDL binding found.
  const std::string& URL() const { return transport_.URL(); }

  // WSDL binding, used when no URL is set: the document is loaded at the first
  // call. A non-empty location clears a URL set before.
  void SetWSDLLocation(const std::string& location);
  void SetService(const std::string& service);
  void SetPort(const std::string& port);
  const std::string& WSDLLocation() const { return wsdlLocation_; }
  const std::string& Service() const { return service_; }
  const std::string& Port() const { return port_; }

  THTTPReqResp& HTTPWebNode() { return transport_; }
  TOPToSoapDomConvert& Converter() { return converter_; }

  TGroupPtr addGroup(const std::u16string& name) override;
  TGroupPtr modifyGroup(int32_t id, const std::u16string& name) override;
  TExpressionPtr addExpression(int32_t id, const std::string& lang, int32_t gid,
                               const std::u16string& expression) override;
  TExpressionPtr modifyExpression(int32_t id, const std::string& lang, int32_t gid,
                                  const std::u16string& expression) override;
  TArrayOfGroup getGroups() override;
  TExpressionPtr getWordById(int32_t id, const std::string& lang) override;
  bool deleteWord(int32_t id, const std::string& lang) override;
  TArrayOfExpression getWordsByGroupId(int32_t gid, const std::string& lang) override;

 private:
  // One exchange: writes the request of operation `method` with `args`,
  // posts it, and returns the decoded result (raising a fault's error).
  Value Invoke(int method, std::vector<Value> args);
  // The SOAP action of an operation under the current binding; loads the
  // WSDL document first when the binding goes through it.
  std::string PrepareBinding(const MethodInfo& method);

  THTTPReqResp transport_;
  TOPToSoapDomConvert converter_;
  bool directBinding_ = false;
  std::string wsdlLocation_;
  std::string service_;
  std::string port_;
  std::optional<TWsdlPort> wsdlPort_;  // what the loaded document gave
};

// The default address of a binding: "http://localhost" with kDefaultServicePath
// (direct) or kDefaultWsdlPath (WSDL). A non-empty GLOSSIX_ENDPOINT replaces
// the direct address; the WSDL address is then its base (the part before its
// last "/soap" segment) followed by "/wsdl/IGlossixService".
std::string DefaultServiceAddress(bool useWsdl);

// Binds a proxy through the WSDL document (useWsdl) or directly to an endpoint.
// An empty address selects the default endpoint (GLOSSIX_ENDPOINT when set).
// Uses `rio` when given, else makes a new proxy.
std::shared_ptr<IGlossixService> GetIGlossixService(bool useWsdl = false, const std::string& addr = "",
                                                    std::shared_ptr<THTTPRIO> rio = nullptr);

}  // namespace glossix::client
