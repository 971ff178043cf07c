// The HTTP transport of the service proxy: posts one SOAP request and returns
// the response body, over one libcurl handle that stays open across calls
// (keep-alive) and is closed after a failed exchange or a new URL.
// THTTPReqResp owns its connection; the proxy owns the transport. Like its
// proxy, a transport belongs to one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "client/proxy/Credentials.h"
#include "client/proxy/HttpUrl.h"
#include "contract/OptionSet.h"

namespace glossix::client {

enum TWebServiceOption {
  soIgnoreInvalidCerts,          // https: do not check that the certificate names the host
  soNoValueForEmptySOAPAction,   // an empty action goes as a bare "SOAPAction:" line
  soNoSOAPActionHeader,          // no SOAPAction line at all
  soWebServiceOptionCount
};

using TWebServiceOptions = OptionSet<TWebServiceOption, soWebServiceOptionCount>;

class THTTPReqResp {
 public:
  // Largest body sent in one piece; longer bodies go in pieces of this size.
  static constexpr size_t kMaxSinglePostSize = 32768;
  // Longest Content-Type value kept from a response.
  static constexpr size_t kMaxContentTypeLength = 256;

  THTTPReqResp();
  ~THTTPReqResp();
  THTTPReqResp(const THTTPReqResp&) = delete;
  THTTPReqResp& operator=(const THTTPReqResp&) = delete;

  // Settings; changes take effect at the next exchange.
  std::string Agent;        // User-Agent of every request
  std::string Proxy;        // empty: the proxy settings of the environment (http_proxy, no_proxy)
  std::string ProxyByPass;  // hosts reached without Proxy, separated by ";", "," or blanks
  std::string UserName;     // credentials offered when the server asks for them
  std::string Password;
  std::string ProxyUserName;  // credentials offered when the proxy asks for them
  std::string ProxyPassword;
  // Asked for a user name and password when the server (401) or the proxy
  // (407) refuses the request; the request is then sent again, and again
  // after each refusal, until the user cancels (a silent EAbort). The answer
  // is kept in UserName/Password (ProxyUserName/ProxyPassword) for later
  // exchanges. None: such a response raises its status error.
  std::shared_ptr<ICredentials> Credentials;
  // Take the user name and password for the URL's host from ~/.netrc (libcurl
  // reads it) while UserName is empty; they too are sent only when asked for.
  bool UseNetrc = false;
  // A PEM file of certificate authorities trusted for https besides the
  // system's store; empty: the system's store alone. The peer's certificate
  // and name are always checked (unless soIgnoreInvalidCerts for the name).
  std::string CAFile;
  bool UseUTF8InHeader = false;  // Content-Type "text/xml; charset="utf-8""
  TWebServiceOptions InvokeOptions;
  // A call to a silent peer ends with the transport's error "Timeout was
  // reached" after these limits (the one without data within about a second
  // of its time, counted from the last byte that moved either way).
  static constexpr int kDefaultConnectTimeout = 60000;
  static constexpr int kDefaultReceiveTimeout = 30000;
  int ConnectTimeout = kDefaultConnectTimeout;  // milliseconds; 0 keeps libcurl's default
  int SendTimeout = 0;  // milliseconds without progress while sending; 0: none
  int ReceiveTimeout = kDefaultReceiveTimeout;  // milliseconds without data; 0: none

  // Sets the endpoint. An empty value clears it. Raises ESOAPHTTPException
  // "Invalid url '%s' - only supports 'http' and 'https' schemes" when the
  // value cannot be split or has another scheme; the previous URL then stays.
  // Otherwise closes any open connection, so the next exchange connects anew.
  void SetURL(const std::string& url);
  const std::string& URL() const { return url_; }
  const THttpUrlParts& URLParts() const { return parts_; }

  // The SOAP action of the exchange under way (without quotes).
  void SetSoapAction(const std::string& action) { soapAction_ = action; }
  const std::string& SoapAction() const { return soapAction_; }

  // POSTs `request` to the URL with the SOAPAction and Content-Type lines and
  // returns the whole response body. Raises ESOAPHTTPException for a transport
  // failure ("%s - URL:%s - SOAPAction:%s", status 0; a refused certificate
  // as "Certificate of <host> refused: <what is wrong>" in the first %s), a
  // status of 300 or more other than 500 ("%s (%d) - '%s'" with that status)
  // and a Content-Type of text/plain or text/html; each of these closes the
  // connection. A sign-in cancelled through Credentials raises EAbort. URLs in
  // messages are shown without their user information.
  std::string Execute(const std::string& request);
  // GETs the URL (Accept "*/*") with the same error rules, without the
  // Content-Type check, and returns the body.
  std::string Get();

  // Content-Type of the last response (at most 256 characters).
  const std::string& ContentType() const { return contentType_; }
  // True while a connection handle is open for later exchanges.
  bool Connected() const;
  // New connections that the last exchange opened: 0 when it reused one.
  long ConnectsOfLastExchange() const { return connectsOfLastExchange_; }

 private:
  class Connection;
  std::string Exchange(bool post, const std::string* body);

  std::string url_;
  THttpUrlParts parts_;
  std::string soapAction_;
  std::string contentType_;
  long connectsOfLastExchange_ = 0;
  std::unique_ptr<Connection> connection_;
};

}  // namespace glossix::client
