// THTTPSoapDispatcher and THTTPSoapInvoker as objects: the dispatcher without
// an invoker, the converter options that change the HTTP answer, and taking
// multipart/related messages apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/GlossixServiceIntf.h"
#include "contract/soap/OPToSoapDomConvert.h"
#include "contract/soap/SoapFault.h"
#include "server/web/MyWebModule.h"
#include "server/service/GlossixServiceImpl.h"
#include "server/soap/MimeMultipart.h"
#include "server/soap/HTTPSoapDispatcher.h"

namespace glossix::web {
namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// Builds a CGI request that reads its body from input and a response that appends to output. input
// is declared before request, so it is already built when its size is taken for CONTENT_LENGTH.
// The mutable `at` keeps the read position between calls.
struct Exchange {
  std::string input;
  std::string output;
  TCGIRequest request;
  TCGIResponse response;
  explicit Exchange(Vars vars, std::string body)
      : input(std::move(body)),
        request(CgiEnvironment(WithLength(std::move(vars), input.size())),
                [this, at = size_t{0}](char* b, size_t n) mutable {
                  // Copies at most n bytes and returns 0 once all are read. With the 4-byte body
                  // "<x/>" and n = 512, the first read returns 4 and the next returns 0.
                  size_t k = std::min(n, input.size() - at);
                  input.copy(b, k, at);
                  at += k;
                  return k;
                }),
        response(request, [this](const char* d, size_t n) { output.append(d, n); }) {}
  // Adds CONTENT_LENGTH, set to the body's length, and REQUEST_METHOD=POST to the given variables.
  static Vars WithLength(Vars vars, size_t n) {
    vars.emplace_back("CONTENT_LENGTH", std::to_string(n));
    vars.emplace_back("REQUEST_METHOD", "POST");
    return vars;
  }
  // Sends the response first, so output holds the whole answer, headers and body, when it is
  // returned.
  std::string Body() {
    response.SendResponse();
    return output;
  }
};

// A dispatcher with no invoker still reports the request as handled, but answers 500 with a fixed
// fault.
TEST(SoapDispatcher, WithoutInvokerAnswersNoDispatcherSet) {
  TwmDict module;
  THTTPSoapDispatcher dispatcher;  // no invoker attached
  Exchange x({{"PATH_INFO", "/soap/IGlossixService"}}, "<x/>");
  EXPECT_TRUE(dispatcher.DispatchRequest(x.request, x.response));
  EXPECT_EQ(x.response.StatusCode(), 500);
  EXPECT_EQ(x.response.ContentType, "text/xml");
  EXPECT_EQ(x.Body(), FixedFaultText("No Dispatcher set"));
}

TEST(SoapDispatcher, ReturnSuccessForFaultAndUtf8InHeaderChangeTheAnswer) {
  server::RegisterGlossixServiceIntf();
  // static, so the context lives as long as the program once it has been registered.
  static const service::ServiceContext context{service::LoadServiceSettings()};
  service::RegisterGlossixServiceImpl(context);
  TwmDict module;
  module.HTTPSoapInvoker1.Converter().Options.Set(soReturnSuccessForFault);
  module.HTTPSoapInvoker1.Converter().Options.Set(soUTF8InHeader);
  // Setting the two options adds them to the three defaults instead of replacing them.
  EXPECT_EQ(module.HTTPSoapInvoker1.ConverterOptions(),
            TSOAPConvertOptions({soSendMultiRefObj, soTryAllSchema, soRootRefNodesToBody,
                                 soReturnSuccessForFault, soUTF8InHeader}));

  Exchange unbound({{"PATH_INFO", "/soap"}}, "<x/>");
  EXPECT_TRUE(module.HTTPSoapDispatcher1.DispatchRequest(unbound.request, unbound.response));
  // With soReturnSuccessForFault the fault for an unbound URL comes with 200, and soUTF8InHeader
  // adds the charset to the content type.
  EXPECT_EQ(unbound.response.StatusCode(), 200);
  EXPECT_EQ(unbound.response.ContentType, "text/xml; charset=\"utf-8\"");
  EXPECT_EQ(unbound.Body(), FixedFaultText("No interface  registered for URL '/soap'"));

  // A decoding error: the fault comes from a converter made afresh with the
  // default options, which then stays in place.
  Exchange bad({{"PATH_INFO", "/soap/IGlossixService"}}, "<a/>");
  EXPECT_TRUE(module.HTTPSoapDispatcher1.DispatchRequest(bad.request, bad.response));
  EXPECT_EQ(bad.response.StatusCode(), 200);
  EXPECT_EQ(bad.response.ContentType, "text/xml; charset=\"utf-8\"");
  EXPECT_NE(bad.Body().find("Invalid SOAP request"), std::string::npos);
  EXPECT_EQ(module.HTTPSoapInvoker1.ConverterOptions(), DefaultConvertOptions());
}

TEST(MimeMultipart, PartsAreTakenApartInOrder) {
  const std::string message =
      "preamble\r\n--b1\r\nContent-Type: text/xml\r\nContent-ID: <root>\r\n\r\n<env/>\r\n"
      "--b1\r\nContent-Type: image/png\r\n\r\n\x89PNG--b1 inside\r\n--b1--\r\nepilogue";
  // The preamble and the epilogue are dropped. Each body ends at the line break before the next
  // delimiter. "--b1" inside a body, not at the start of a line, stays part of it. Headers keep
  // their order, so Content-ID is the second one.
  std::vector<MimePart> parts = ParseMultipart(message, "b1");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].body, "<env/>");
  ASSERT_EQ(parts[0].headers.size(), 2u);
  EXPECT_EQ(parts[0].headers[1], std::make_pair(std::string("Content-ID"), std::string("<root>")));
  EXPECT_EQ(parts[1].body, "\x89PNG--b1 inside");

  // Bare LF line ends are taken apart as well.
  std::vector<MimePart> lf = ParseMultipart("--b\nA: 1\n\nbody\n--b--\n", "b");
  ASSERT_EQ(lf.size(), 1u);
  EXPECT_EQ(lf[0].body, "body");
}

TEST(MimeMultipart, BoundaryComesFromTheContentType) {
  // The boundary is the value of the boundary parameter, with quotes removed, and empty if there
  // is none. The media type check is case-sensitive and needs the whole word "related".
  EXPECT_EQ(MimeBoundaryOf("multipart/related; boundary=abc; type=text/xml"), "abc");
  EXPECT_EQ(MimeBoundaryOf("multipart/related; boundary=\"a b\""), "a b");
  EXPECT_EQ(MimeBoundaryOf("multipart/related"), "");
  EXPECT_TRUE(IsMultipartRelated("multipart/related; boundary=x"));
  EXPECT_FALSE(IsMultipartRelated("Multipart/Related; boundary=x"));
  EXPECT_FALSE(IsMultipartRelated("multipart/relate"));
}

TEST(MimeMultipart, BrokenMessagesAreRefused) {
  struct Case {
    const char* name;
    std::string message;
    std::string boundary;
  } cases[] = {
      {"no boundary given", "--b\r\n\r\nx\r\n--b--", ""},
      {"boundary missing", "just text", "b"},
      {"headers cut off", "--b\r\nContent-Type: text/xml\r\n", "b"},
      {"body cut off", "--b\r\nContent-Type: text/xml\r\n\r\n<env", "b"},
      {"header without colon", "--b\r\nnonsense\r\n\r\nx\r\n--b--", "b"},
      {"no part", "--b--", "b"},
  };
  // Each broken message must throw some std::exception. A closing delimiter alone, with no part
  // before it, counts as broken.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(ParseMultipart(c.message, c.boundary), std::exception);
  }
}

}  // namespace
}  // namespace glossix::web
