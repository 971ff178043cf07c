// The publisher behind a real web server: lighttpd on 127.0.0.1 runs the
// program as CGI, and the answers arrive over HTTP with their status codes,
// content types and the addresses that lighttpd's request variables give.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include "contract/xml/XmlDocument.h"
#include "tests/support/TestEnv.h"

namespace glossix {
namespace {

// status stays 0 and contentType stays empty when the transfer itself fails, so such a failure
// shows up in every comparison.
struct HttpAnswer {
  long status = 0;
  std::string contentType;
  std::string body;
};

// This is the libcurl write callback. Returning any count other than size*count makes libcurl
// abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The status and content type are read only after CURLE_OK. NOPROXY "*" keeps proxy settings from
// the environment away from the local server, and the 20-second timeout bounds a hung request.
HttpAnswer HttpGet(const std::string& url) {
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (curl_easy_perform(curl) == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    char* type = nullptr;
    // libcurl owns the returned string and frees it with the handle, so it is copied before
    // cleanup. It is null when the answer has no Content-Type.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (type != nullptr) answer.contentType = type;
  }
  curl_easy_cleanup(curl);
  return answer;
}

// Follows the first service element, then its first port, then that port's first child
// (soap:address), and returns its location. Returns "" when there is no service element.
std::string SoapAddress(const std::string& wsdl) {
  xml::XmlDocument doc = xml::XmlDocument::Parse(wsdl);
  for (const xml::XmlNode& top : doc.DocumentElement().ElementChildren())
    if (top.LocalName() == "service")
      return top.FirstElementChild().FirstElementChild().Attribute("location").value_or("");
  return "";
}

TEST(WsdlHttpTest, TheDocumentsAddressIsTheEndpointBehindTheWebServer) {
  const std::string base = test::ServerUrl();
  // The address must come out the same whether or not the path ends with a slash.
  for (const char* path : {"/wsdl/IGlossixService", "/wsdl/IGlossixService/"}) {
    SCOPED_TRACE(path);
    HttpAnswer a = HttpGet(base + path);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.contentType, "text/xml");
    EXPECT_EQ(SoapAddress(a.body), base + "/soap/IGlossixService");
  }
}

TEST(WsdlHttpTest, StatusCodesAndContentTypesOverHttp) {
  const std::string base = test::ServerUrl();
  struct Case {
    const char* path;
    long status;
    const char* contentType;
    const char* bodyHas;
  } cases[] = {
      {"/wsdl/admin", 403, "text/html", "Forbidden (403)"},
      {"/wsdl/admin/x", 403, "text/html", "Access Forbidden"},
      {"/wsdl/INope", 200, "text/html", "Interface INope not found"},
      {"/wsdl", 200, "text/html", "glossixServer - WebService Listing"},
      {"/inspection.wsil", 200, "text/xml", "<inspection xmlns=\"http://schemas.xmlsoap.org/ws/2001/10/inspection/\">"},
      {"/INSPECTION.WSIL", 200, "text/xml", "/wsdl/IWSDLPublish"},
      {"", 200, "text/html", "glossixServer - Service Info Page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpAnswer a = HttpGet(base + c.path);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.contentType, c.contentType);
    EXPECT_NE(a.body.find(c.bodyHas), std::string::npos) << a.body.substr(0, 300);
  }
}

}  // namespace
}  // namespace glossix
