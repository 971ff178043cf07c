// Who may call what, decided by the real glossixServer from the user the web
// server signed in (REMOTE_USER) and its Editors and Readers settings: a
// refusal comes before any database work (here no database client can even
// be loaded, and the log shows no connection attempt),
// is answered 401 with a challenge or 403 with a fault, and is logged; a
// request header never stands in for the signed-in user.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/CgiRun.h"
#include "tests/support/TempFolder.h"

namespace glossix::test {
namespace {

// Must match the namespace the service registers, both in the envelope and in SOAPAction.
const std::string kNamespace = "urn:GlossixServiceIntf-IGlossixService";

// Unlike the FastCGI test's envelope, this one wraps `arguments` inside the operation element, so
// a write can carry its fields.
std::string Envelope(const std::string& operation, const std::string& arguments) {
  return R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>)"
         "<NS1:" + operation + " xmlns:NS1=\"" + kNamespace + "\">" + arguments + "</NS1:" + operation +
         "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// addGroup is the write, governed by Editors; getGroups is the read, governed by Readers.
const std::string kWrite = Envelope("addGroup", "<name>g</name>");
const std::string kRead = Envelope("getGroups", "");

TEST(SignInProgram, RefusesBeforeAnyDatabaseWork) {
  TempFolder dir;
  const std::string log = dir.Path() + "/cgi.log";
  struct Case {
    // One sign-in case: the settings and the request it sends, and the refusal expected, if any.
    const char* name;
    const char* editors;
    const char* readers;
    const char* method;  // "POST" a SOAP call, else a page at `path`
    const char* path;
    const std::string* body;
    const char* action;  // the operation the SOAPAction header names
    CgiEnv caller;       // REMOTE_USER and request headers
    int status;          // 0: answered, not refused
    const char* says;    // in the body of a refusal
  } cases[] = {
      {"anyone writes by default", "", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup", {}, 0, ""},
      {"anonymous write", "ann", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup", {}, 401,
       "Sign in to call addGroup"},
      {"anonymous write, any user", "*", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup", {}, 401,
       "Sign in to call addGroup"},
      {"any signed-in user writes", "*", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup",
       {{"REMOTE_USER", "rita"}}, 0, ""},
      {"editor writes", "bob, ann", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup",
       {{"REMOTE_USER", "ann"}}, 0, ""},
      {"reader writes", "ann", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup", {{"REMOTE_USER", "rita"}},
       403, "User \"rita\" may not call addGroup"},
      {"write body under a read's action", "ann", "", "POST", "/soap/IGlossixService", &kWrite, "getGroups",
       {{"REMOTE_USER", "rita"}}, 403, "may not call addGroup"},
      {"read body under a write's action", "ann", "", "POST", "/soap/IGlossixService", &kRead, "addGroup", {}, 0,
       ""},
      {"Remote-User header", "ann", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup",
       {{"HTTP_REMOTE_USER", "ann"}}, 401, "Sign in to call addGroup"},
      {"Remote-User header of a reader", "ann", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup",
       {{"REMOTE_USER", "rita"}, {"HTTP_REMOTE_USER", "ann"}}, 403, "may not call addGroup"},
      {"name in another case", "ann", "", "POST", "/soap/IGlossixService", &kWrite, "addGroup",
       {{"remote_user", "ann"}}, 401, "Sign in to call addGroup"},
      {"anonymous read", "ann", "", "POST", "/soap/IGlossixService", &kRead, "getGroups", {}, 0, ""},
      {"anonymous read, readers set", "ann", "rita", "POST", "/soap/IGlossixService", &kRead, "getGroups", {}, 401,
       "Sign in to call getGroups"},
      {"editor reads, readers set", "ann", "rita", "POST", "/soap/IGlossixService", &kRead, "getGroups",
       {{"REMOTE_USER", "ann"}}, 403, "may not call getGroups"},
      {"information page", "ann", "", "GET", "/", nullptr, "", {}, 0, ""},
      {"WSDL", "ann", "", "GET", "/wsdl/IGlossixService", nullptr, "", {}, 0, ""},
      {"information page, readers set", "", "rita", "GET", "/", nullptr, "", {}, 401, "Sign in"},
      {"WSDL, readers set", "", "rita", "GET", "/wsdl/IGlossixService", nullptr, "", {}, 401, "Sign in"},
      {"WSDL to a non-reader", "", "rita", "GET", "/wsdl/IGlossixService", nullptr, "", {{"REMOTE_USER", "ann"}},
       403, "User \"ann\" may not read"},
      {"WSDL to a reader", "", "rita", "GET", "/wsdl/IGlossixService", nullptr, "", {{"REMOTE_USER", "rita"}}, 0,
       ""},
      {"status", "ann", "", "GET", "/status", nullptr, "", {}, 0, ""},
      {"status, readers set", "", "rita", "GET", "/status", nullptr, "", {}, 401, "Sign in"},
      {"status to a non-reader", "", "rita", "HEAD", "/status", nullptr, "", {{"REMOTE_USER", "ann"}}, 403,
       "User \"ann\" may not read"},
  };
  // The case table covers four points. An empty Editors list lets anyone write, and "*" means any
  // signed-in user. The operation is taken from the body, not from the action. Names are matched
  // with case. A non-empty Readers list also guards pages and status.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the log before each case means `entries` holds only this run's lines.
    std::remove(log.c_str());
    // The database and client library do not exist, so an attempt to connect shows as "create
    // connection..." in the log but cannot succeed.
    CgiEnv env = {{"GLOSSIX_SETTINGS", ""},      {"GLOSSIX_DATABASE", dir.Path() + "/none.fdb"},
                  {"GLOSSIX_USER", "SYSDBA"},    {"GLOSSIX_LOG", log},
                  {"GLOSSIX_CLIENT_LIBRARY", dir.Path() + "/none.so"},
                  {"GLOSSIX_EDITORS", c.editors}, {"GLOSSIX_READERS", c.readers},
                  {"REMOTE_ADDR", "127.0.0.7"}};
    // The caller's variables are added last and replace any of the same name.
    for (const auto& [k, v] : c.caller) env[k] = v;
    CgiResult r;
    // A SOAP case posts the body with the case's action in quotes. A page case builds the GET or
    // HEAD variables itself.
    if (c.body) {
      r = PostSoap(*c.body, "\"" + kNamespace + "#" + c.action + "\"", c.path, env);
    } else {
      // insert leaves keys already in `env` unchanged, so none of the settings above are replaced.
      env.insert({{"REQUEST_METHOD", c.method}, {"SERVER_PROTOCOL", "HTTP/1.1"}, {"PATH_INFO", c.path},
                  {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"}, {"HTTP_HOST", "127.0.0.1:8080"}});
      r = RunCgi(env);
    }
    const std::string entries = ReadWholeFile(log);
    // A case that is not refused must not get 401 or 403. A SOAP call in such a case must also
    // have got as far as trying a connection.
    if (c.status == 0) {
      EXPECT_NE(r.Status().substr(0, 3), "401");
      EXPECT_NE(r.Status().substr(0, 3), "403");
      if (c.body) EXPECT_NE(entries.find("create connection..."), std::string::npos) << entries;
      continue;
    }
    EXPECT_EQ(r.Status().substr(0, 3), std::to_string(c.status)) << r.output;
    EXPECT_NE(r.Body().find(c.says), std::string::npos) << r.output;
    // Only a 401 carries the Basic challenge. A 403 has no WWW-Authenticate header, so Header
    // returns empty.
    EXPECT_EQ(r.Header("WWW-Authenticate"), c.status == 401 ? "Basic realm=\"Glossix\"" : "");
    // A refusal must come before any connection attempt, so the log has no "create connection..."
    // line.
    EXPECT_EQ(entries.find("create connection..."), std::string::npos) << entries;
    if (c.body) {
      // The logged name is REMOTE_USER, or "anonymous" without it. HTTP_REMOTE_USER and a
      // lower-case remote_user are not looked up here.
      const auto user = env.find("REMOTE_USER");
      const std::string who = user == env.end() ? "anonymous" : user->second;
      // The operation is the last word of `says`. For example, "Sign in to call addGroup" gives
      // "addGroup", and "may not call getGroups" gives "getGroups".
      const std::string op = std::string(c.says).substr(std::string(c.says).rfind(' ') + 1);
      // The refusal line names the operation, the user and REMOTE_ADDR, and ends in CRLF.
      EXPECT_NE(entries.find(" refused " + op + " to " + who + " from 127.0.0.7\r\n"), std::string::npos) << entries;
    }
  }
}

}  // namespace
}  // namespace glossix::test
