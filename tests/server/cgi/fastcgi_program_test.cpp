// The real glossixServer as a FastCGI worker, started as lighttpd starts it
// and spoken to over its socket: every answer is the CGI program's answer to
// the same request, byte for byte, also when requests of every kind follow
// one another in one worker; an error page does not end the worker; a stop
// signal lets the request in progress finish; and how the program tells a
// FastCGI socket from a CGI standard input. No database: calls that reach the
// service meet a client library that cannot be loaded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/cgi/FastCgiTransport.h"
#include "server/web/RequestDeadline.h"
#include "server/service/ServiceSettings.h"
#include "tests/support/CgiRun.h"
#include "tests/support/FastCgiRun.h"
#include "tests/support/TempFolder.h"

namespace glossix::test {
namespace {

// The namespace that Envelope puts on the operation element and that SoapCall puts before "#" in
// the SOAPAction value; the two must agree for a call to bind by its action.
const std::string kNamespace = "urn:GlossixServiceIntf-IGlossixService";

// Builds a SOAP call to `operation` with no arguments: an empty element in kNamespace inside the
// Body. For example, Envelope("getGroups") contains <NS1:getGroups
// xmlns:NS1="urn:GlossixServiceIntf-IGlossixService"/>.
std::string Envelope(const std::string& operation) {
  return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<SOAP-ENV:Body><NS1:" + operation + " xmlns:NS1=\"" + kNamespace + "\"/></SOAP-ENV:Body>"
         "</SOAP-ENV:Envelope>";
}

// One request of the sequence: `name` labels failures through SCOPED_TRACE, `params` are the
// variables the web server would pass, and `body` is the request's input bytes.
struct Request {
  const char* name;
  CgiEnv params;
  std::string body;
};

// The variables a web server sets for a GET to the program. `host` lets one request ask through
// another address, which shows in the WSDL that names it.
CgiEnv Get(const std::string& path, const std::string& query = "", const std::string& host = "127.0.0.1:8080") {
  return {{"REQUEST_METHOD", "GET"},       {"SERVER_PROTOCOL", "HTTP/1.1"}, {"PATH_INFO", path},
          {"QUERY_STRING", query},         {"SCRIPT_NAME", "/cgi-bin/glossixServer.cgi"},
          {"HTTP_HOST", host},             {"SERVER_PORT", "8080"}};
}

// Turns Get's variables into a text/xml POST whose CONTENT_LENGTH is the body's byte count. An
// empty `action` leaves HTTP_SOAPACTION out, so the program has to bind by path.
CgiEnv Post(const std::string& path, const std::string& body, const std::string& action) {
  CgiEnv env = Get(path);
  env["REQUEST_METHOD"] = "POST";
  env["CONTENT_TYPE"] = "text/xml";
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  if (!action.empty()) env["HTTP_SOAPACTION"] = action;
  return env;
}

// With `withAction`, the SOAPAction is the quoted "namespace#operation", for example
// "\"urn:GlossixServiceIntf-IGlossixService#getGroups\"". Without it the header is absent.
Request SoapCall(const char* name, const std::string& path, const std::string& operation, bool withAction = true) {
  std::string body = Envelope(operation);
  return {name, Post(path, body, withAction ? "\"" + kNamespace + "#" + operation + "\"" : ""), body};
}

// Requests of every kind the front end tells apart.
std::vector<Request> Requests() {
  // Each entry takes another branch of the front end: pages, WSDL and its refusals, query escapes
  // that fail or decode, SOAP calls that reach the service, fault, fail to bind or bind by path,
  // and a body that is no XML.
  std::vector<Request> requests = {
      {"information page", Get("/"), ""},
      {"empty path", Get(""), ""},
      {"port type listing", Get("/wsdl"), ""},
      {"WSDL", Get("/wsdl/IGlossixService"), ""},
      {"WSDL asked through another host", Get("/wsdl/IGlossixService", "", "localhost:9090"), ""},
      {"refused admin path", Get("/wsdl/admin"), ""},
      {"unknown port type", Get("/wsdl/IUnknown"), ""},
      {"WS-Inspection", Get("/inspection.wsil"), ""},
      {"application error page", Get("/a<b>", "types=%zz"), ""},
      {"short escape", Get("/", "intf=abc%4"), ""},
      {"query that decodes", Get("/wsdl", "intf=a%20b&types=1"), ""},
      SoapCall("call that reaches the service", "/soap/IGlossixService", "getGroups"),
      SoapCall("unknown operation", "/soap/IGlossixService", "getColours"),
      SoapCall("binding failure", "/soap", "getGroups", false),
      SoapCall("bound by path", "/SOAP/iglossixservice", "getWordById", false),
      {"malformed envelope", Post("/soap/IGlossixService", "<not xml", ""), "<not xml"},
  };
  // The extra bytes follow the envelope, but CONTENT_LENGTH counts only the envelope, so both
  // programs must stop reading at the announced length.
  Request longer = SoapCall("bytes beyond the content length", "/soap/IGlossixService", "getColours");
  longer.body += "<<<trailing>>>";
  requests.push_back(longer);
  // The variable is erased after Get has set it, so this request is sent with no protocol at all.
  Request bare = {"without SERVER_PROTOCOL", Get("/wsdl/IGlossixService"), ""};
  bare.params.erase("SERVER_PROTOCOL");
  requests.push_back(bare);
  Request head = {"HEAD of the endpoint", Get("/soap/IGlossixService"), ""};
  head.params["REQUEST_METHOD"] = "HEAD";
  requests.push_back(head);
  // Only the announced length grows, to 1 MiB plus one byte; the body actually sent is still the
  // short envelope.
  Request tooLarge = SoapCall("body announced over the size limit", "/soap/IGlossixService", "getGroups");
  tooLarge.params["CONTENT_LENGTH"] = "1048577";
  requests.push_back(tooLarge);
  return requests;
}

class FastCgiProgramTest : public testing::Test {
 protected:
  // Every worker and every CGI run in a test gets the same log, database and client library paths
  // in the temporary folder. The library file is never created, so any call that reaches the
  // service fails to load it.
  void SetUp() override {
    // An empty path would put the log and the database at the filesystem root.
    ASSERT_FALSE(dir_.Path().empty());
    serviceEnv_ = {{"GLOSSIX_LOG", dir_.Path() + "/cgi.log"},
                   {"GLOSSIX_DATABASE", dir_.Path() + "/dictionary.fdb"},
                   {"GLOSSIX_CLIENT_LIBRARY", dir_.Path() + "/libfbclient-missing.so"}};
  }
  // The CGI program's answer to `request`, with the worker's settings in its environment.
  CgiResult CgiAnswer(const Request& request) const {
    // The request's own variables come first and the service settings are laid over them, so the
    // CGI run sees the environment the worker was started with. A request variable of the same
    // name is overwritten.
    CgiEnv env = request.params;
    for (const auto& [k, v] : serviceEnv_) env[k] = v;
    return RunCgi(env, request.body);
  }

  TempFolder dir_;
  CgiEnv serviceEnv_;
};

TEST_F(FastCgiProgramTest, AnswersEveryRequestAsTheCgiProgramDoesOneAfterAnother) {
  const std::vector<Request> requests = Requests();
  std::vector<std::string> expected;
  // The expected answers come from separate CGI processes, each started fresh, so none of them
  // carries state from an earlier request.
  for (const Request& r : requests) expected.push_back(CgiAnswer(r).output);

  FastCgiWorker worker(serviceEnv_, dir_.Path());
  ASSERT_GT(worker.Pid(), 0);
  // Forwards, backwards and forwards again, in one worker: whatever one
  // request left behind would show in the answer to another.
  std::vector<size_t> order;
  // The order visits each index three times: 0..n-1, then n-1..0, then 0..n-1 again. The backward
  // loop tests `i-- > 0`, so the unsigned counter stops after 0 instead of wrapping.
  for (size_t i = 0; i < requests.size(); ++i) order.push_back(i);
  for (size_t i = requests.size(); i-- > 0;) order.push_back(i);
  for (size_t i = 0; i < requests.size(); ++i) order.push_back(i);
  for (size_t i : order) {
    SCOPED_TRACE(requests[i].name);
    FastCgiAnswer answer = worker.Request(requests[i].params, requests[i].body);
    // ASSERT ends the test at the first incomplete answer, because every later comparison would
    // fail for the same reason.
    ASSERT_TRUE(answer.complete);
    // appStatus is the application status of the FastCGI end-request record. It stays 0 even for
    // error pages.
    EXPECT_EQ(answer.appStatus, 0);
    // If the CGI run printed nothing, the equality below would also pass for a worker that printed
    // nothing.
    EXPECT_FALSE(expected[i].empty());
    EXPECT_EQ(answer.result.output, expected[i]);
  }
  // After the repeated sequence the worker must still be alive, and on SIGTERM it must exit with
  // status 0.
  EXPECT_TRUE(worker.Running());
  EXPECT_EQ(worker.Stop(SIGTERM), 0);
}

TEST_F(FastCgiProgramTest, WorkerGoesOnAfterAnErrorPage) {
  FastCgiWorker worker(serviceEnv_, dir_.Path());
  // "%zz" is not a valid escape, so the program answers with the 500 application error page. The
  // next request must still get the information page from the same process.
  FastCgiAnswer failed = worker.Request(Get("/", "types=%zz"));
  EXPECT_EQ(failed.result.Status(), "500 Internal Server Error");
  EXPECT_NE(failed.result.Body().find("Internal Application Error"), std::string::npos);
  FastCgiAnswer next = worker.Request(Get("/"));
  EXPECT_EQ(next.result.Status(), "200 OK");
  EXPECT_NE(next.result.Body().find("glossixServer - Service Info Page"), std::string::npos);
  EXPECT_TRUE(worker.Running());
}

TEST_F(FastCgiProgramTest, StopSignalLetsTheRequestInProgressFinish) {
  // Both stop signals are checked, each with a fresh worker.
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    FastCgiWorker worker(serviceEnv_, dir_.Path());
    Request call = SoapCall("unknown operation", "/soap/IGlossixService", "getColours");
    const std::string expected = CgiAnswer(call).output;

    // The exchange speaks straight to the worker's socket, so the test can split one request: its
    // start and part of the body, then the signal, then the rest.
    FastCgiExchange exchange(worker.SocketPath());
    ASSERT_TRUE(exchange.Connected());
    exchange.Begin(call.params);
    // The first 40 bytes leave the envelope unfinished, so the worker is inside the request when
    // the signal arrives.
    exchange.SendBody(call.body.substr(0, 40));
    // The first pause lets the worker read the partial request. The second pause after the signal
    // gives it time to exit if it were going to, before Running is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(worker.Pid(), signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(worker.Running());
    exchange.SendBody(call.body.substr(40));
    FastCgiAnswer answer = exchange.Finish();
    EXPECT_TRUE(answer.complete);
    EXPECT_EQ(answer.result.output, expected);
    // The first argument 0 sends no new stop, so exit status 0 here means the worker ended on the
    // earlier signal once it had sent its answer.
    EXPECT_EQ(worker.Stop(0, 10), 0);  // ends by itself
  }
}

TEST_F(FastCgiProgramTest, IdleWorkerEndsAtOnceOnAStopSignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    FastCgiWorker worker(serviceEnv_, dir_.Path());
    EXPECT_EQ(worker.Request(Get("/")).result.Status(), "200 OK");
    // An idle worker must end well inside the 5 allowed to Stop; the check allows less than 2
    // seconds, so the worker must not wait for another request.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(worker.Stop(signal, 5), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

// A request still running at its deadline ends the worker without an answer
// (the web server starts another), as it ends a CGI process.
TEST_F(FastCgiProgramTest, RequestPastItsDeadlineEndsTheWorker) {
  CgiEnv env = serviceEnv_;
  // A short request timeout. The first, quick request is still answered within it.
  env["GLOSSIX_REQUEST_TIMEOUT"] = "1";
  FastCgiWorker worker(env, dir_.Path());
  EXPECT_EQ(worker.Request(Get("/")).result.Status(), "200 OK");

  Request call = SoapCall("getGroups", "/soap/IGlossixService", "getGroups");
  FastCgiExchange exchange(worker.SocketPath());
  ASSERT_TRUE(exchange.Connected());
  exchange.Begin(call.params);
  exchange.SendBody(call.body.substr(0, 40));  // and the rest never comes
  // The worker exits with kDeadlineExitStatus rather than 0, and the exchange then finds no
  // complete answer.
  EXPECT_EQ(worker.Stop(0, 10), web::kDeadlineExitStatus);
  EXPECT_FALSE(exchange.Finish(5).complete);
}

// A persistent connection that cannot be made fails each call as a
// connection per call does, and the next call tries again.
TEST_F(FastCgiProgramTest, PersistentConnectionThatCannotAttachFaultsEveryCall) {
  CgiEnv env = serviceEnv_;
  // The persistent mode has to be set by variable before the worker starts, because the worker
  // reads its settings from its environment.
  env["GLOSSIX_CONNECTION_MODE"] = "PersistentConnection";
  FastCgiWorker worker(env, dir_.Path());
  Request call = SoapCall("getGroups", "/soap/IGlossixService", "getGroups");
  for (int i = 0; i < 2; ++i) {
    FastCgiAnswer answer = worker.Request(call.params, call.body);
    // The fault about the missing library arrives in a 200 answer, on both calls, because the
    // failed connection is not kept.
    EXPECT_EQ(answer.result.Status(), "200 OK");
    EXPECT_NE(answer.result.Body().find("<faultstring>InterBase library " + dir_.Path() +
                                        "/libfbclient-missing.so not found in the path."),
              std::string::npos)
        << answer.result.Body();
  }
  EXPECT_EQ(worker.Stop(SIGTERM), 0);
  // Each call logs one create/close/disconnected sequence with CRLF line ends. Two calls therefore
  // leave the sequence twice: the second call tried to connect again.
  const std::string once = "create connection...\r\nclose connection...\r\ndisconnected.\r\n";
  EXPECT_EQ(ReadWholeFile(dir_.Path() + "/cgi.log"), once + once);
}

TEST_F(FastCgiProgramTest, UnknownConnectionModeFailsTheCall) {
  CgiEnv env = serviceEnv_;
  // A mode name that is neither known value must fail the SOAP call, with a fault that names the
  // value.
  env["GLOSSIX_CONNECTION_MODE"] = "Pooled";
  FastCgiWorker worker(env, dir_.Path());
  Request call = SoapCall("getGroups", "/soap/IGlossixService", "getGroups");
  FastCgiAnswer answer = worker.Request(call.params, call.body);
  EXPECT_NE(answer.result.Body().find(
                "<faultstring>Unknown ConnectionMode \"Pooled\": use PerCallConnection or PersistentConnection"),
            std::string::npos)
      << answer.result.Body();
}

// The connection mode from the settings file and from its variable, which
// overrides the file; a value that is neither mode is a problem of the settings.
TEST(ConnectionModeSetting, ComesFromTheFileOrTheVariableAndRefusesOtherValues) {
  using service::ConnectionMode;
  // `text` is settings-file text, `mode` is the mode expected after it, and `problem` is the
  // expected problem message, empty when there is none.
  struct Case {
    const char* text;
    ConnectionMode mode;
    const char* problem;
  } cases[] = {
      {"", ConnectionMode::PerCallConnection, ""},
      {"ConnectionMode=PersistentConnection\n", ConnectionMode::PersistentConnection, ""},
      {" ConnectionMode = PerCallConnection\r\n", ConnectionMode::PerCallConnection,
       "Unknown ConnectionMode \" PerCallConnection\": use PerCallConnection or PersistentConnection"},
      {"ConnectionMode=persistentconnection\n", ConnectionMode::PerCallConnection,
       "Unknown ConnectionMode \"persistentconnection\": use PerCallConnection or PersistentConnection"},
  };
  // Empty text keeps the default PerCallConnection. The third case shows that the value keeps its
  // leading space and is refused even though the name was recognised. The fourth shows that values
  // are matched with case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh default ServiceSettings for each case, so one case's mode or problem cannot carry
    // into the next.
    service::ServiceSettings settings;
    service::ApplySettingsText(c.text, settings);
    EXPECT_EQ(settings.connectionMode, c.mode);
    EXPECT_EQ(settings.problem, c.problem);
  }

  TempFolder dir;
  const std::string file = dir.Path() + "/glossix.conf";
  std::ofstream(file) << "ConnectionMode=PerCallConnection\n";
  // The file says PerCallConnection and the variable says PersistentConnection; the variable wins.
  setenv("GLOSSIX_SETTINGS", file.c_str(), 1);
  setenv("GLOSSIX_CONNECTION_MODE", "PersistentConnection", 1);
  EXPECT_EQ(service::LoadServiceSettings().connectionMode, ConnectionMode::PersistentConnection);
  // A variable set but empty counts as unset, so the file's value applies.
  setenv("GLOSSIX_CONNECTION_MODE", "", 1);
  EXPECT_EQ(service::LoadServiceSettings().connectionMode, ConnectionMode::PerCallConnection);
  // Both variables are removed, so later tests in the same process are not affected.
  unsetenv("GLOSSIX_CONNECTION_MODE");
  unsetenv("GLOSSIX_SETTINGS");
}

// Standard input as the web server may leave it: only a socket that listens
// makes a FastCGI worker.
TEST(FastCgiDetection, OnlyAListeningSocketOnStandardInputMeansFastCgi) {
  TempFolder dir;
  // A duplicate of the real standard input, used to put it back after every swap.
  const int saved = dup(STDIN_FILENO);
  // Puts `fd` on descriptor 0, asks the check, and restores the saved input before returning, so a
  // failed expectation never leaves standard input swapped.
  auto withStdin = [&](int fd) {
    dup2(fd, STDIN_FILENO);
    bool answer = web::StandardInputIsFastCgiListener();
    dup2(saved, STDIN_FILENO);
    return answer;
  };

  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = dir.Path() + "/listen.sock";
  // At most sizeof sun_path - 1 bytes are copied. The last byte stays zero from the `{}`
  // initialisation, so the path is always terminated.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::ofstream(dir.Path() + "/body") << "x";
  int file = open((dir.Path() + "/body").c_str(), O_RDONLY);

  // Only the bound socket that listens counts. A pipe, a connected socket pair and a regular file
  // all must not.
  EXPECT_TRUE(withStdin(listener));
  EXPECT_FALSE(withStdin(pipeFds[0])) << "a pipe (lighttpd's CGI)";
  EXPECT_FALSE(withStdin(pair[0])) << "a connected socket";
  EXPECT_FALSE(withStdin(file)) << "a file";
  // With descriptor 0 closed, the check must answer false.
  close(STDIN_FILENO);
  EXPECT_FALSE(web::StandardInputIsFastCgiListener()) << "closed";
  dup2(saved, STDIN_FILENO);
  // Each descriptor is closed once, including both ends of the pipe and of the pair, and the saved
  // copy.
  for (int fd : {listener, pipeFds[0], pipeFds[1], pair[0], pair[1], file, saved}) close(fd);
}

}  // namespace
}  // namespace glossix::test
