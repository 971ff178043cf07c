// TCGIResponse writing into a byte sink: the status line and its reason
// texts, every header line in its order, the "Content:" line, dates, the
// body, and the case without SERVER_PROTOCOL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/http/CGIResponse.h"

namespace glossix::web {
namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// Collects what a TCGIResponse writes: bytes holds all output in order, and writes records the
// length passed on each call, so a test can check the output whole or how it was split.
struct Sink {
  std::string bytes;
  std::vector<size_t> writes;
  // The lambda captures this, so the Sink must outlive every response using the writer; each test
  // keeps both in the same scope.
  ByteWriter Writer() {
    return [this](const char* data, size_t n) {
      bytes.append(data, n);
      writes.push_back(n);
    };
  }
};

// The environment holds only SERVER_PROTOCOL, and the second argument is nullptr. Passing an empty
// protocol selects the body-only output checked further down.
TCGIRequest RequestWith(const std::string& protocol) {
  return TCGIRequest(CgiEnvironment(Vars{{"SERVER_PROTOCOL", protocol}}), nullptr);
}

// A fresh response has code 200, reason OK and type text/html, and is not yet sent. Sending it
// with no body still writes the "Content:" line and the blank line, but no Content-Length.
TEST(CgiResponse, StartsAs200TextHtml) {
  TCGIRequest request = RequestWith("HTTP/1.1");
  Sink sink;
  TCGIResponse response(request, sink.Writer());
  EXPECT_EQ(response.StatusCode(), 200);
  EXPECT_EQ(response.ReasonString(), "OK");
  EXPECT_EQ(response.ContentType, "text/html");
  EXPECT_FALSE(response.Sent());
  response.SendResponse();
  EXPECT_TRUE(response.Sent());
  EXPECT_EQ(sink.bytes, "Status: 200 OK\r\nContent-Type: text/html\r\nContent:\r\n\r\n");
}

// Each code is set on an HTTP/1.0 request, and only the text before the first CR LF is compared.
// 299 and 0 both come out as "200 OK", so a code without an entry in the reason table is written
// as 200, not as given.
TEST(CgiResponse, StatusLineTakesTheReasonFromTheTable) {
  struct Case {
    int code;
    const char* line;
  } cases[] = {{404, "Status: 404 Not Found"},     {500, "Status: 500 Internal Server Error"},
               {403, "Status: 403 Forbidden"},     {406, "Status: 406 None Acceptable"},
               {412, "Status: 412 Unless True"},   {302, "Status: 302 Moved Temporarily"},
               {299, "Status: 200 OK"},            {0, "Status: 200 OK"},
               {504, "Status: 504 Gateway Timeout"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TCGIRequest request = RequestWith("HTTP/1.0");
    Sink sink;
    TCGIResponse response(request, sink.Writer());
    response.SetStatusCode(c.code);
    response.SendResponse();
    // If no CR LF exists, find returns npos and substr(0, npos) yields the whole output.
    EXPECT_EQ(sink.bytes.substr(0, sink.bytes.find("\r\n")), c.line);
  }
}

// Every optional field is set, so the expected text fixes their order: status, Location, Allow,
// one Set-Cookie per cookie in list order, the dated lines, Title, WWW-Authenticate, custom
// headers in insertion order, then the content headers, Content-Length and "Content:".
TEST(CgiResponse, HeaderLinesComeInTheirFixedOrder) {
  TCGIRequest request = RequestWith("HTTP/1.1");
  Sink sink;
  TCGIResponse response(request, sink.Writer());
  response.SetStatusCode(302);
  response.Location = "http://h/x";
  response.Allow = "GET";
  response.Cookies = {"a=1", "b=2"};
  response.DerivedFrom = "d";
  response.Expires = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
  response.LastModified = 951782400;
  response.Title = "t";
  // Realm gets no line of its own; it is appended to the WWW-Authenticate value, giving "Basic
  // Realm=r".
  response.WWWAuthenticate = "Basic";
  response.Realm = "r";
  response.CustomHeaders = {{"X-One", "1"}, {"X-Two", "2"}};
  response.ContentVersion = "v";
  response.ContentEncoding = "gzip";
  response.ContentType = "text/plain";
  // The Content-Length of 5 is the byte length of "hello".
  response.SetContent("hello");
  response.SendResponse();
  EXPECT_EQ(sink.bytes,
            "Status: 302 Moved Temporarily\r\n"
            "Location: http://h/x\r\n"
            "Allow: GET\r\n"
            "Set-Cookie: a=1\r\n"
            "Set-Cookie: b=2\r\n"
            "Derived-From: d\r\n"
            "Expires: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
            "Last-Modified: Tue, 29 Feb 2000 00:00:00 GMT\r\n"
            "Title: t\r\n"
            "WWW-Authenticate: Basic Realm=r\r\n"
            "X-One: 1\r\n"
            "X-Two: 2\r\n"
            "Content-Version: v\r\n"
            "Content-Encoding: gzip\r\n"
            "Content-Type: text/plain\r\n"
            "Content-Length: 5\r\n"
            "Content:\r\n"
            "\r\n"
            "hello");
}

// CR and LF inside a header value each become one blank. So "\r\n" turns into two blanks, and the
// following text stays on the Location line instead of starting a Set-Cookie line.
TEST(CgiResponse, LineBreaksInHeaderTextsBecomeBlanks) {
  TCGIRequest request = RequestWith("HTTP/1.1");
  Sink sink;
  TCGIResponse response(request, sink.Writer());
  response.Location = "http://h/\r\nSet-Cookie: evil=1";
  response.SendResponse();
  EXPECT_NE(sink.bytes.find("Location: http://h/  Set-Cookie: evil=1\r\n"), std::string::npos);
  EXPECT_EQ(sink.bytes.find("\r\nSet-Cookie"), std::string::npos);
}

// With SERVER_PROTOCOL empty, the status 500 and every header are dropped, and the sink receives
// only the body bytes.
TEST(CgiResponse, WithoutServerProtocolOnlyTheBodyIsWritten) {
  TCGIRequest request = RequestWith("");
  Sink sink;
  TCGIResponse response(request, sink.Writer());
  response.SetStatusCode(500);
  response.SetContent("<p>body</p>");
  response.SendResponse();
  EXPECT_EQ(sink.bytes, "<p>body</p>");
}

// Markers at index 8191 and at the last index show that no part of a 20000-byte body is lost or
// reordered, however the writes are split. ContentLength is already 20000 before sending.
TEST(CgiResponse, ALongBodyFollowsTheHeadWhole) {
  std::string body(20000, 'x');
  body[8191] = 'A';
  body[19999] = 'Z';
  TCGIRequest request = RequestWith("HTTP/1.1");
  Sink sink;
  TCGIResponse response(request, sink.Writer());
  response.SetContent(body);
  EXPECT_EQ(response.ContentLength(), 20000);
  response.SendResponse();
  const std::string head = "Status: 200 OK\r\nContent-Type: text/html\r\nContent-Length: 20000\r\nContent:\r\n\r\n";
  EXPECT_EQ(sink.bytes, head + body);
}

// Each SetContent recomputes the length rather than adding to it: 3, then 10, then 4.
TEST(CgiResponse, ContentLengthFollowsTheLastBodySet) {
  TCGIRequest request = RequestWith("HTTP/1.1");
  Sink sink;
  TCGIResponse response(request, sink.Writer());
  response.SetContent("abc");
  EXPECT_EQ(response.ContentLength(), 3);
  response.SetContent(std::string(10, 'y'));
  EXPECT_EQ(response.ContentLength(), 10);
  response.SetContent("four");
  EXPECT_EQ(response.ContentLength(), 4);
}

// A response built from a writer and HeadForm::kPlain takes a WebPage of code, reason, type, body
// and extra headers. Its head has no "Content:" line, and extra headers come before Content-Type.
// An empty reason leaves "500 " with its trailing blank, and CR LF in a reason also becomes two
// blanks.
TEST(CgiResponse, APageInThePlainFormKeepsItsStatusLineAndHasNoContentLine) {
  struct Case {
    WebPage page;
    const char* head;
  } cases[] = {
      {{500, "bad\r\nthing", "text/html", "<p/>", {}},
       "Status: 500 bad  thing\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\n"},
      {{500, "", "text/html", "<p/>", {}}, "Status: 500 \r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\n"},
      {{413, "Request Entity Too Large", "text/plain", "<p/>", {{"Retry-After", "5"}}},
       "Status: 413 Request Entity Too Large\r\nRetry-After: 5\r\nContent-Type: text/plain\r\n"
       "Content-Length: 4\r\n\r\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.head);
    Sink sink;
    TCGIResponse response(sink.Writer(), HeadForm::kPlain);
    // The page is moved out of the case, which is why the loop binds Case by non-const reference.
    response.SetPage(std::move(c.page));
    response.SendResponse();
    EXPECT_EQ(sink.bytes, std::string(c.head) + "<p/>");
  }
}

// HttpDate turns seconds since the Unix epoch into the day, date and time form in GMT; 0 gives the
// epoch itself.
TEST(CgiResponse, DatesAreWrittenInGmt) {
  EXPECT_EQ(HttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(HttpDate(1700000000), "Tue, 14 Nov 2023 22:13:20 GMT");
}

}  // namespace
}  // namespace glossix::web
