// Sign-in end to end: the real glossixServer under the test environment's
// lighttpd and Apache, each as CGI and as FastCGI, with settings that name
// one editor, reached both where the web server signs users in and where it
// does not. Writes are refused unless the editor signed in, and nothing of a
// refused write is stored; the log names the editor and every refusal. A
// worker that answered a signed-in request answers the next one as anonymous.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/CgiRun.h"
#include "tests/support/FastCgiRun.h"
#include "tests/support/HttpClient.h"

namespace glossix::test {
namespace {

const std::string kNamespace = "urn:GlossixServiceIntf-IGlossixService";

std::string Envelope(const std::string& operation, const std::string& arguments) {
  return R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
         R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><SOAP-ENV:Body>)"
         "<NS1:" + operation + " xmlns:NS1=\"" + kNamespace + "\">" + arguments + "</NS1:" + operation +
         "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// An English expression of its own number, in group 1; a stored one is
// deleted again, since other tests read the same database.
std::string AddExpression(int id) {
  return Envelope("addExpression", "<id xsi:type=\"xsd:int\">" + std::to_string(id) +
                                       "</id><lang xsi:type=\"xsd:string\">EN</lang><gid xsi:type=\"xsd:int\">1</gid>"
                                       "<expression xsi:type=\"xsd:string\">signed " + std::to_string(id) +
                                       "</expression>");
}
std::string GetWord(int id) {
  return Envelope("getWordById",
                  "<id xsi:type=\"xsd:int\">" + std::to_string(id) + "</id><lang xsi:type=\"xsd:string\">EN</lang>");
}
std::string DeleteWord(int id) {
  return Envelope("deleteWord",
                  "<id xsi:type=\"xsd:int\">" + std::to_string(id) + "</id><lang xsi:type=\"xsd:string\">EN</lang>");
}

std::string Base64(const std::string& text) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
    if (i + 2 < text.size()) n |= static_cast<unsigned char>(text[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < text.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

HttpResult Call(const std::string& url, const std::string& action, const std::string& envelope,
                std::vector<std::string> headers = {}) {
  headers.push_back("Content-Type: text/xml");
  headers.push_back("SOAPAction: \"" + kNamespace + "#" + action + "\"");
  return HttpRequest("POST", url + "/soap/IGlossixService", envelope, headers);
}

// How the environment runs the program with the editors' settings.
struct Place {
  const char* name;
  const char* openKey;    // the env file's key of the URL without sign-in
  const char* signedKey;  // ... and of the one behind the sign-in
  const char* logKey;
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

const Place kPlaces[] = {
    {"lighttpd CGI", "GLOSSIX_TEST_EDITORS_CGI_URL", "GLOSSIX_TEST_EDITORS_CGI_SIGNED_URL",
     "GLOSSIX_TEST_EDITORS_LOG"},
    {"lighttpd FastCGI", "GLOSSIX_TEST_EDITORS_FASTCGI_URL", "GLOSSIX_TEST_EDITORS_FASTCGI_SIGNED_URL",
     "GLOSSIX_TEST_EDITORS_LOG"},
    {"Apache CGI", "GLOSSIX_TEST_EDITORS_APACHE_URL", "GLOSSIX_TEST_EDITORS_APACHE_SIGNED_URL",
     "GLOSSIX_TEST_EDITORS_APACHE_LOG"},
    {"Apache FastCGI", "GLOSSIX_TEST_EDITORS_FCGID_URL", "GLOSSIX_TEST_EDITORS_FCGID_SIGNED_URL",
     "GLOSSIX_TEST_EDITORS_APACHE_LOG"},
};

class SignInHttp : public testing::TestWithParam<Place> {};

TEST_P(SignInHttp, OnlyTheEditorWrites) {
  const std::string open = EnvValue(GetParam().openKey);
  const std::string signedIn = EnvValue(GetParam().signedKey);
  const std::string log = EnvValue(GetParam().logKey);
  const std::string editor = EnvValue("GLOSSIX_TEST_AUTH_USER");
  const std::string reader = EnvValue("GLOSSIX_TEST_READER_USER");
  const std::string asEditor = "Authorization: Basic " + Base64(editor + ":" + EnvValue("GLOSSIX_TEST_AUTH_PASSWORD"));
  const std::string asReader =
      "Authorization: Basic " + Base64(reader + ":" + EnvValue("GLOSSIX_TEST_READER_PASSWORD"));
  const std::string wrongPassword = "Authorization: Basic " + Base64(editor + ":not-the-password");
  const std::string remoteUser = "Remote-User: " + editor;

  // Numbers of this run and place, far from those of other tests.
  static int next = 700000000 + static_cast<int>(getpid() % 10000) * 1000;
  struct Case {
    const char* name;
    bool signedUrl;
    const char* action;  // the SOAPAction's operation; the body always adds an expression
    std::vector<std::string> headers;
    int status;
    std::string logged;  // in the log entries the call appended ("" for nothing checked)
  } cases[] = {
      {"anonymous write", false, "addExpression", {}, 401, " refused addExpression to anonymous from 127.0.0.1"},
      {"wrong password", true, "addExpression", {wrongPassword}, 401, ""},
      {"reader's write", true, "addExpression", {asReader}, 403,
       " refused addExpression to " + reader + " from 127.0.0.1"},
      {"write under a read's SOAPAction", true, "getWordById", {asReader}, 403,
       " refused addExpression to " + reader + " from 127.0.0.1"},
      {"anonymous write under a read's SOAPAction", false, "getGroups", {}, 401, ""},
      {"Remote-User header", false, "addExpression", {remoteUser}, 401,
       " refused addExpression to anonymous from 127.0.0.1"},
      {"reader with a Remote-User header", true, "addExpression", {asReader, remoteUser}, 403,
       " refused addExpression to " + reader + " from 127.0.0.1"},
      {"editor's write", true, "addExpression", {asEditor}, 200, " user " + editor + " from 127.0.0.1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = next++;
    const size_t logStart = ReadWholeFile(log).size();
    HttpResult r = Call(c.signedUrl ? signedIn : open, c.action, AddExpression(id), c.headers);
    EXPECT_EQ(r.status, c.status) << r.error << r.body;
    if (c.status == 401) {
      EXPECT_EQ(r.Header("WWW-Authenticate").rfind("Basic realm=", 0), 0u) << r.headers;
    } else if (c.status == 403) {
      EXPECT_NE(r.body.find("User \"" + reader + "\" may not call addExpression"), std::string::npos) << r.body;
    }
    if (!c.logged.empty()) {
      const std::string entries = ReadWholeFile(log).substr(logStart);
      EXPECT_NE(entries.find(c.logged), std::string::npos) << entries;
    }
    // An anonymous read answers, and finds the expression only when it was stored.
    HttpResult read = Call(open, "getWordById", GetWord(id));
    EXPECT_EQ(read.status, 200) << read.error << read.body;
    EXPECT_EQ(read.body.find("signed " + std::to_string(id)) != std::string::npos, c.status == 200) << read.body;
    if (c.status == 200) {
      HttpResult removed = Call(signedIn, "deleteWord", DeleteWord(id), {asEditor});
      EXPECT_EQ(removed.status, 200) << removed.error << removed.body;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Places, SignInHttp, testing::ValuesIn(kPlaces),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// One worker, requests one after another: what the web server said about one
// request's user is gone by the next.
TEST(SignInWorker, SignedInThenAnonymousKeepApart) {
  TempDir dir;
  const std::string log = dir.Path() + "/cgi.log";
  FastCgiWorker worker({{"GLOSSIX_SETTINGS", EnvValue("GLOSSIX_TEST_SETTINGS")},
                        {"GLOSSIX_LOG", log},
                        {"GLOSSIX_EDITORS", "ann"},
                        {"GLOSSIX_CONNECTION_MODE", "PersistentConnection"}},
                       dir.Path());
  static int next = 710000000 + static_cast<int>(getpid() % 10000) * 1000;
  struct Case {
    const char* name;
    CgiEnv caller;
    const char* status;
    const char* logged;
  } cases[] = {
      {"editor", {{"REMOTE_USER", "ann"}}, "200", " user ann from 127.0.0.5\r\n"},
      {"anonymous after the editor", {}, "401", " refused addExpression to anonymous from 127.0.0.5\r\n"},
      {"editor again", {{"REMOTE_USER", "ann"}}, "200", " user ann from 127.0.0.5\r\n"},
      {"Remote-User header after the editor", {{"HTTP_REMOTE_USER", "ann"}}, "401",
       " refused addExpression to anonymous from 127.0.0.5\r\n"},
  };
  auto request = [](const std::string& action, const std::string& body, const CgiEnv& caller) {
    CgiEnv params = {{"REQUEST_METHOD", "POST"},
                     {"SERVER_PROTOCOL", "HTTP/1.1"},
                     {"PATH_INFO", "/soap/IGlossixService"},
                     {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"},
                     {"CONTENT_TYPE", "text/xml"},
                     {"CONTENT_LENGTH", std::to_string(body.size())},
                     {"HTTP_SOAPACTION", "\"" + kNamespace + "#" + action + "\""},
                     {"REMOTE_ADDR", "127.0.0.5"}};
    for (const auto& [k, v] : caller) params[k] = v;
    return params;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = next++;
    const std::string body = AddExpression(id);
    const size_t logStart = ReadWholeFile(log).size();
    FastCgiAnswer answer = worker.Request(request("addExpression", body, c.caller), body);
    ASSERT_TRUE(answer.complete);
    EXPECT_EQ(answer.result.Status().substr(0, 3), c.status) << answer.result.output;
    const std::string entries = ReadWholeFile(log).substr(logStart);
    EXPECT_NE(entries.find(c.logged), std::string::npos) << entries;
    // A user's line opens that call's entries; an anonymous refusal is one entry alone.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n') == 1, std::string(c.status) == "401") << entries;
    if (std::string(c.status) == "200") {
      const std::string removal = DeleteWord(id);
      FastCgiAnswer removed = worker.Request(request("deleteWord", removal, {{"REMOTE_USER", "ann"}}), removal);
      EXPECT_EQ(removed.result.Status().substr(0, 3), "200") << removed.result.output;
    }
  }
}

}  // namespace
}  // namespace glossix::test
