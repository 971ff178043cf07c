// The proxy's HTTP exchange against real peers on 127.0.0.1: the canned-answer
// CGI program under the test lighttpd, and a one-shot raw HTTP peer where the
// exact request bytes or a custom status line matter.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "client/proxy/HTTPRIO.h"
#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "tests/client/proxy/ProxyTestUrls.h"

namespace glossix::client {
namespace {

using test::CannedUrl;

// Each SOAPAction header is this prefix followed by the operation name, sent in double quotes.
constexpr const char* kAction = "urn:GlossixServiceIntf-IGlossixService#";

// A listening socket on 127.0.0.1 with a port of its own; a thread accepts one
// connection, records the request (headers and Content-Length body), sends
// `reply` and closes. Every wait is bounded by five seconds.
class RawHttpPeer {
 public:
  // The address is zeroed, so sin_port is 0 and the kernel picks a free port, which getsockname
  // then reads back. A failure is only recorded, and the server thread still starts.
  explicit RawHttpPeer(std::string reply) : reply_(std::move(reply)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The thread is joined before the listener is closed, so Serve never uses a closed descriptor.
  ~RawHttpPeer() {
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  std::string Url(const std::string& path = "/soap/IGlossixService") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The request as received; waits for the peer to finish.
  const std::string& Request() {
    // After the join, request_ is no longer written by the server thread.
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  static bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1;
  }
  // Serve waits up to five seconds for one connection. It then reads until the request is
  // complete, the client goes quiet for five seconds, or the read hits end-of-file or an error.
  // The reply is sent in every case, and shutting down the write side gives the client
  // end-of-file.
  void Serve() {
    if (!WaitReadable(listener_)) return;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    char buffer[65536];
    while (!Complete() && WaitReadable(fd)) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      request_.append(buffer, static_cast<size_t>(n));
    }
    (void)!::write(fd, reply_.data(), reply_.size());
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }
  // The headers end at the first blank line, and Content-Length counts only if it appears before
  // that point, otherwise the body length is taken as 0. For example, with the blank line at
  // offset 100 and a length of 20, the request is complete at 124 bytes. Only this exact spelling
  // of the header is matched.
  bool Complete() const {
    size_t end = request_.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    size_t at = request_.find("Content-Length: ");
    size_t length = at == std::string::npos || at > end ? 0 : std::stoul(request_.substr(at + 16));
    return request_.size() >= end + 4 + length;
  }

  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

// The Content-Length is taken from the body, and Connection: close tells the client that the peer
// will not keep the connection open.
std::string HttpReply(const std::string& statusLine, const std::string& contentType, const std::string& body) {
  return "HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A SOAP fault whose faultstring the proxy is expected to raise as the exception text.
const std::string kPeerFault =
    R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
    R"(<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>peer fault</faultstring>)"
    R"(</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

// The new proxy is bound directly to url, with no WSDL.
std::shared_ptr<THTTPRIO> ProxyFor(const std::string& url) {
  auto rio = std::make_shared<THTTPRIO>();
  GetIGlossixService(false, url, rio);
  return rio;
}

// Calls operation `op` with harmless arguments.
void CallOperation(IGlossixService& service, GlossixOperation op) {
  // The test below casts each index of IGlossixServiceInfo().methods to GlossixOperation and
  // expects methods[op].name in the SOAPAction, so the enum and the method list must stay in the
  // same order.
  switch (op) {
    case opAddGroup: service.addGroup(u"g"); break;
    case opModifyGroup: service.modifyGroup(1, u"g"); break;
    case opAddExpression: service.addExpression(-1, "HU", 1, u"alma"); break;
    case opModifyExpression: service.modifyExpression(1, "HU", 1, u"alma"); break;
    case opGetGroups: service.getGroups(); break;
    case opGetWordById: service.getWordById(1, "HU"); break;
    case opDeleteWord: service.deleteWord(1, "HU"); break;
    case opGetWordsByGroupId: service.getWordsByGroupId(1, "HU"); break;
  }
}

// The echo of canned.cgi: lang is "type=<Content-Type>;action=<SOAPAction>".
std::string EchoedLang(const std::string& contentType, const std::string& operation) {
  // For example, EchoedLang("text/xml", "getWordById") gives
  // type=text/xml;action="urn:GlossixServiceIntf-IGlossixService#getWordById".
  return "type=" + contentType + ";action=\"" + kAction + operation + "\"";
}

// A fresh peer answers every operation with status 500 and a fault. The request must name the
// operation in SOAPAction before a bare text/xml Content-Type, with no charset and no Expect
// header.
TEST(ProxyHttp, EveryOperationSendsSoapActionThenPlainTextXmlContentType) {
  const auto& operations = IGlossixServiceInfo().methods;
  for (int op = 0; op < static_cast<int>(operations.size()); ++op) {
    const std::string& name = operations[op].name;
    SCOPED_TRACE(name);
    RawHttpPeer peer(HttpReply("500 Internal Server Error", "text/xml", kPeerFault));
    auto rio = ProxyFor(peer.Url());
    try {
      CallOperation(*rio, static_cast<GlossixOperation>(op));
      ADD_FAILURE() << "the peer's fault was not raised";
    } catch (const ERemotableException& e) {
      EXPECT_STREQ(e.what(), "peer fault");
    }
    const std::string& request = peer.Request();
    EXPECT_TRUE(request.starts_with("POST /soap/IGlossixService HTTP/1.1\r\n")) << request;
    size_t action = request.find("\r\nSOAPAction: \"" + std::string(kAction) + name + "\"\r\n");
    size_t type = request.find("\r\nContent-Type: text/xml\r\n");
    ASSERT_NE(action, std::string::npos) << request;
    ASSERT_NE(type, std::string::npos) << request;
    EXPECT_LT(action, type);
    EXPECT_EQ(request.find("charset"), std::string::npos);
    EXPECT_EQ(request.find("Expect:"), std::string::npos);
    // The body starts just after the first blank line, and its root element must carry the
    // operation name in the NS1 namespace.
    size_t body = request.find("\r\n\r\n") + 4;
    EXPECT_TRUE(request.compare(body, 5, "<?xml") == 0) << request.substr(body);
    EXPECT_NE(request.find(":" + name + " xmlns:NS1=\"urn:GlossixServiceIntf-IGlossixService\"", body),
              std::string::npos);
  }
}

TEST(ProxyHttp, StatusErrorTakesTheReasonPhraseFromTheStatusLine) {
  RawHttpPeer peer(HttpReply("404 Nothing Here", "text/html", "gone"));
  auto rio = ProxyFor(peer.Url());
  try {
    rio->getGroups();
    FAIL() << "no status error";
  } catch (const ESOAPHTTPException& e) {
    // The reason phrase is copied from the status line, so the non-standard "Nothing Here" shows
    // up, followed by the code and the URL.
    EXPECT_EQ(std::string(e.what()), "Nothing Here (404) - '" + peer.Url() + "'");
    EXPECT_EQ(e.StatusCode(), 404);
  }
}

TEST(ProxyHttp, FaultWithStatus500RaisesTheFaultTextAndKeepsTheConnection) {
  auto rio = ProxyFor(CannedUrl());
  // This first call opens the connection. The fault that follows arrives with status 500 on the
  // same connection, so that exchange made no new connection.
  rio->getWordById(1, "HU");
  try {
    rio->getGroups();
    FAIL() << "no fault raised";
  } catch (const ERemotableException& e) {
    EXPECT_STREQ(e.what(), "Canned fault for getGroups");
    EXPECT_EQ(e.FaultCode(), "SOAP-ENV:Server");
  }
  EXPECT_TRUE(rio->HTTPWebNode().Connected());
  EXPECT_EQ(rio->HTTPWebNode().ConnectsOfLastExchange(), 0);
}

TEST(ProxyHttp, TwoSuccessfulCallsShareOneConnection) {
  auto rio = ProxyFor(CannedUrl());
  TExpressionPtr first = rio->getWordById(1, "HU");
  // The first exchange connects once, and the second reuses that connection, so it reports 0.
  EXPECT_EQ(rio->HTTPWebNode().ConnectsOfLastExchange(), 1);
  TExpressionPtr second = rio->getWordById(2, "EN");
  EXPECT_EQ(rio->HTTPWebNode().ConnectsOfLastExchange(), 0);
  ASSERT_TRUE(first && second);
  // The server saw both requests come from the same client port.
  EXPECT_EQ(first->gid, second->gid);
  EXPECT_EQ(first->lang, Utf8ToWide(EchoedLang("text/xml", "getWordById")));
}

TEST(ProxyHttp, Status404RaisesTheStatusErrorAndTheNextCallConnectsAnew) {
  auto rio = ProxyFor(CannedUrl());
  TExpressionPtr before = rio->getWordById(1, "HU");
  try {
    rio->deleteWord(1, "HU");
    FAIL() << "no status error";
  } catch (const ESOAPHTTPException& e) {
    // A 404 closes the connection, so the next call reconnects, which counts as one connect.
    EXPECT_EQ(std::string(e.what()), "Not Found (404) - '" + CannedUrl() + "'");
    EXPECT_EQ(e.StatusCode(), 404);
  }
  EXPECT_FALSE(rio->HTTPWebNode().Connected());
  TExpressionPtr after = rio->getWordById(1, "HU");
  EXPECT_EQ(rio->HTTPWebNode().ConnectsOfLastExchange(), 1);
  ASSERT_TRUE(before && after);
  EXPECT_NE(before->gid, after->gid);  // another client port: another connection
}

TEST(ProxyHttp, ContentTypeCheck) {
  struct Case {
    const char* name;
    // canned.cgi's replies to opAddGroup, opGetWordsByGroupId and opModifyExpression carry the
    // rejected content types.
    GlossixOperation op;   // canned.cgi answers each operation with one content type
    const char* rejected;  // the content type named in the error, or null when accepted
  };
  const Case cases[] = {
      {"text/html", opAddGroup, "text/html"},
      {"text/plain", opGetWordsByGroupId, "text/plain"},
      {"letters in another case", opModifyExpression, "TEXT/HTML"},
      {"with a charset", opModifyGroup, nullptr},
  };
  auto rio = ProxyFor(CannedUrl());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rejected == nullptr) {
      TGroupPtr group = rio->modifyGroup(7, u"x");
      ASSERT_TRUE(group);
      EXPECT_EQ(group->id, 7);
      EXPECT_EQ(group->group, u"charset accepted");
      // A text/html reply is accepted only in this case, and the stored Content-Type keeps its
      // charset parameter.
      EXPECT_EQ(rio->HTTPWebNode().ContentType(), "text/html; charset=utf-8");
      continue;
    }
    try {
      CallOperation(*rio, c.op);
      ADD_FAILURE() << "no content-type error";
    } catch (const ESOAPHTTPException& e) {
      // The type is quoted as received, so "TEXT/HTML" keeps its case. StatusCode is 0, and the
      // connection is dropped after each rejection.
      EXPECT_EQ(std::string(e.what()), std::string("Received content of invalid Content-Type setting: ") +
                                           c.rejected + " - SOAP expects \"text/xml\"");
      EXPECT_EQ(e.StatusCode(), 0);
    }
    EXPECT_FALSE(rio->HTTPWebNode().Connected());
  }
}

TEST(ProxyHttp, UnreachablePortRaisesTheTransportError) {
  // A port that was free a moment ago and has no listener now.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ::close(fd);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/cgi-bin/glossixServer.cgi";

  auto rio = ProxyFor(url);
  try {
    rio->getGroups();
    FAIL() << "no transport error";
  } catch (const ESOAPHTTPException& e) {
    // A failed connection is reported with both the URL and the SOAPAction of the call.
    EXPECT_EQ(std::string(e.what()),
              "Couldn't connect to server - URL:" + url + " - SOAPAction:" + kAction + "getGroups");
    EXPECT_EQ(e.StatusCode(), 0);
  }
  EXPECT_FALSE(rio->HTTPWebNode().Connected());
}

TEST(ProxyHttp, BodyLongerThanOnePieceArrivesIntact) {
  std::u16string expression;
  // The text grows until it is at least three times kMaxSinglePostSize. It holds XML special
  // characters, a quote and non-ASCII letters, so both escaping and splitting into pieces are
  // exercised.
  while (expression.size() < 3 * THTTPReqResp::kMaxSinglePostSize)
    expression += u"alma & <k\u00f6rte> \u0151-\u0171 \"quoted\" ";
  auto rio = ProxyFor(CannedUrl());
  TExpressionPtr echo = rio->addExpression(-1, "HU", 3, expression);
  ASSERT_TRUE(echo);
  EXPECT_GT(echo->id, static_cast<int32_t>(3 * THTTPReqResp::kMaxSinglePostSize));  // the body's length
  // The text is compared whole, since any change from escaping or from joining the pieces must
  // fail.
  EXPECT_TRUE(echo->value == expression) << "the text came back changed";
  EXPECT_EQ(echo->lang, Utf8ToWide(EchoedLang("text/xml", "addExpression")));
  // A short request after a long one goes over the same connection.
  rio->getWordById(1, "HU");
  EXPECT_EQ(rio->HTTPWebNode().ConnectsOfLastExchange(), 0);
}

}  // namespace
}  // namespace glossix::client
