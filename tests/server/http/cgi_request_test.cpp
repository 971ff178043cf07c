// TCGIRequest over a real environment table and a byte source: variables and
// their by-name fallback, method types, how much of the input becomes the
// body, and the query fields with their two decoding errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/http/CGIRequest.h"
#include "tests/support/PieceReader.h"

namespace glossix::web {
namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// The table mixes a lower-case name, an empty HTTP_HOST beside HOST, and a port given only as a
// header, so each fallback rule shows in one request.
TEST(CgiRequest, VariablesByIndexWithFallbackAndCaseInsensitiveNames) {
  TCGIRequest request(CgiEnvironment(Vars{{"path_info", "/soap/x"},
                                          {"CONTENT_TYPE", "text/xml"},
                                          {"HTTP_HOST", ""},
                                          {"HOST", "example.org"},
                                          {"HTTP_SERVER_PORT", "8080"},
                                          {"SCRIPT_NAME", "/cgi-bin/g.cgi"},
                                          {"SOAPACTION", "\"urn:a#b\""}}),
                      nullptr);
  EXPECT_EQ(request.PathInfo(), "/soap/x");
  EXPECT_EQ(request.GetStringVariable(rvContentType), "text/xml");  // HTTP_CONTENT_TYPE -> CONTENT_TYPE
  EXPECT_EQ(request.Host(), "example.org");                          // empty HTTP_HOST -> HOST
  EXPECT_EQ(request.ServerPort(), -1);                               // never SERVER_PORT -> HTTP_SERVER_PORT
  EXPECT_EQ(request.ScriptName(), "/cgi-bin/g.cgi");
  EXPECT_EQ(request.GetFieldByName("SOAPAction"), "\"urn:a#b\"");
  EXPECT_EQ(request.GetFieldByName("HTTP_SOAPAction"), "\"urn:a#b\"");  // -> SOAPAction
  EXPECT_EQ(request.GetStringVariable(rvReferer), "");
  // 99 is an index past every known variable, and it gives the empty string.
  EXPECT_EQ(request.GetStringVariable(99), "");
}

// A client names its headers: a header spelled like a variable that the web
// server sets ("Path-Info: /soap/...", "Remote-User: alice") arrives as
// HTTP_<NAME> and must never be read as that variable.
TEST(CgiRequest, HeadersNeverStandInForTheWebServersVariables) {
  // Every variable the web server sets. None of them may be read from its HTTP_ twin.
  const char* const serverVariables[] = {"PATH_INFO",   "QUERY_STRING", "SCRIPT_NAME", "SERVER_PORT",
                                         "SERVER_PROTOCOL", "REMOTE_ADDR", "REMOTE_HOST", "REMOTE_USER",
                                         "AUTH_TYPE",   "PATH_TRANSLATED", "URL",       "REQUEST_METHOD"};
  for (const char* name : serverVariables) {
    SCOPED_TRACE(name);
    // Each name is checked twice: with the server's variable set but empty, and with it not set at
    // all.
    const char* const serverValues[] = {"", nullptr};  // set but empty, or not set
    for (const char* serverValue : serverValues) {
      Vars vars{{std::string("HTTP_") + name, "from-a-header"}};
      if (serverValue) vars.emplace_back(name, serverValue);
      TCGIRequest request(CgiEnvironment(vars), nullptr);
      // In both cases the lookup is empty and never "from-a-header".
      EXPECT_EQ(request.GetFieldByName(name), "");
    }
  }
  // The routing variables given only as headers. Path and query stay empty, the method stays
  // mtAny, and the port stays -1.
  TCGIRequest request(CgiEnvironment(Vars{{"HTTP_PATH_INFO", "/soap/IGlossixService"},
                                          {"HTTP_QUERY_STRING", "wsdl"},
                                          {"HTTP_REQUEST_METHOD", "POST"},
                                          {"HTTP_SERVER_PORT", "80"}}),
                      nullptr);
  EXPECT_EQ(request.PathInfo(), "");
  EXPECT_EQ(request.Query(), "");
  EXPECT_EQ(request.MethodType(), mtAny);
  EXPECT_EQ(request.ServerPort(), -1);
  // The one way that remains: a header's name to the web server's name for it.
  TCGIRequest content(CgiEnvironment(Vars{{"CONTENT_LENGTH", "0"}, {"CONTENT_TYPE", "text/xml"}}), nullptr);
  EXPECT_EQ(content.GetFieldByName("HTTP_CONTENT_TYPE"), "text/xml");
  EXPECT_EQ(content.GetFieldByName("HTTP_CONTENT_LENGTH"), "0");
}

TEST(CgiRequest, IntegerVariablesAreMinusOneWhenEmptyOrNoNumber) {
  struct Case {
    const char* text;
    long long value;
  } cases[] = {{"", -1}, {"12", 12}, {"+7", 7}, {"-3", -3}, {"12a", -1}, {" 12", -1},
               {"x", -1}, {"2147483648", 2147483648LL}, {"99999999999999999999999", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCGIRequest request(CgiEnvironment(Vars{{"SERVER_PORT", c.text}}), nullptr);
    EXPECT_EQ(request.ServerPort(), c.value);
  }
}

TEST(CgiRequest, MethodTypeIgnoresCaseAndMapsTheRestToAny) {
  struct Case {
    const char* method;
    TMethodType type;
  } cases[] = {{"GET", mtGet}, {"get", mtGet}, {"PUT", mtPut}, {"post", mtPost}, {"PoSt", mtPost},
               {"HEAD", mtHead}, {"DELETE", mtAny}, {"OPTIONS", mtAny}, {"", mtAny}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    TCGIRequest request(CgiEnvironment(Vars{{"REQUEST_METHOD", c.method}}), nullptr);
    EXPECT_EQ(request.MethodType(), c.type);
  }
}

TEST(CgiRequest, BodyIsReadUpToTheContentLengthAndNeverBeyond) {
  struct Case {
    const char* name;
    const char* contentLength;  // nullptr: variable absent
    std::string input;
    std::string body;
    size_t taken;
  } cases[] = {
      {"longer input", "10", "0123456789ABCDE", "0123456789", 10},
      {"shorter input", "10", "0123", "0123", 4},
      {"no length", nullptr, "0123456789", "", 0},
      {"length not a number", "ten", "0123456789", "", 0},
      {"zero length", "0", "0123456789", "", 0},
      {"negative length", "-5", "0123456789", "", 0},
      {"huge length, short input", "2000000000", "abc", "abc", 3},
      {"beyond 32 bits", "2147483648", "abc", "abc", 3},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vars vars;
    if (c.contentLength) vars.emplace_back("CONTENT_LENGTH", c.contentLength);
    test::PieceReader in(c.input, 7);
    TCGIRequest request(CgiEnvironment(vars), in.Reader());
    EXPECT_EQ(request.Content(), c.body);
    // The body is the same through Content() and through rvContent.
    EXPECT_EQ(request.GetStringVariable(rvContent), c.body);
    EXPECT_EQ(in.Taken(), c.taken);
  }
}

// Empty fields between "&&" are kept. "+" becomes a space and "%%" a single "%". CR and LF also
// end a field. Double quotes keep an "&" inside the field. "%c3%a9" decodes byte by byte.
TEST(CgiRequest, QueryFieldsAreSplitAndDecoded) {
  struct Case {
    const char* query;
    std::vector<std::string> fields;
  } cases[] = {
      {"intf=a%20b&types=1", {"intf=a b", "types=1"}},
      {"a=1&&b=2", {"a=1", "", "b=2"}},
      {"q=x+y&p=100%%", {"q=x y", "p=100%"}},
      {"a=1\r\nb=2", {"a=1", "b=2"}},
      {"\r\na=1&\nb=2", {"a=1", "b=2"}},
      {"\"a=1&2\"&b=3", {"a=1&2", "b=3"}},
      {"\"a=%41\"", {"a=A"}},
      {"x=%c3%a9", {"x=\xc3\xa9"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    TCGIRequest request(CgiEnvironment(Vars{{"QUERY_STRING", c.query}}), nullptr);
    EXPECT_EQ(request.QueryFields(), c.fields);
  }
}

// The first field of a name wins. A field without "=" has an empty value. Only the first "="
// splits, so "e=x=y" gives "x=y".
TEST(CgiRequest, QueryFieldValueMatchesTheNameWithoutCase) {
  TCGIRequest request(CgiEnvironment(Vars{{"QUERY_STRING", "intf=a%20b&types=1&intf=second&flag&e=x=y"}}),
                      nullptr);
  EXPECT_EQ(request.QueryFieldValue("INTF"), "a b");
  EXPECT_EQ(request.QueryFieldValue("types"), "1");
  EXPECT_EQ(request.QueryFieldValue("flag"), "");
  EXPECT_EQ(request.QueryFieldValue("e"), "x=y");
  EXPECT_EQ(request.QueryFieldValue("missing"), "");
}

// Positions are 1-based and point at the "%". In "%%%", the first two characters decode to "%", so
// the lone "%" at position 3 is the short escape.
TEST(CgiRequest, DecodingErrorsNameThePositionOfThePercentSign) {
  struct Case {
    const char* field;
    const char* message;
  } cases[] = {
      {"abc%4", "Error decoding URL style (%XX) encoded string at position 4"},
      {"%", "Error decoding URL style (%XX) encoded string at position 1"},
      {"a=%zz", "Invalid URL encoded character (%zz) at position 3"},
      {"a=b%4g", "Invalid URL encoded character (%4g) at position 4"},
      {"%%%", "Error decoding URL style (%XX) encoded string at position 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    try {
      DecodeUrlField(c.field);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The list is built once. The fields before the bad one stay, the second call raises nothing, and
// "c" after the bad field is never reached.
TEST(CgiRequest, AFieldThatFailsToDecodeEndsTheListOnce) {
  TCGIRequest request(CgiEnvironment(Vars{{"QUERY_STRING", "a=1&b=%zz&c=3"}}), nullptr);
  EXPECT_THROW(request.QueryFields(), std::exception);
  // Built once: the fields before the bad one stay, and nothing is raised again.
  EXPECT_EQ(request.QueryFields(), std::vector<std::string>{"a=1"});
  EXPECT_EQ(request.QueryFieldValue("c"), "");
}

}  // namespace
}  // namespace glossix::web
