// The dictionary end to end: raw SOAP envelopes over HTTP to the real
// glossixServer under the test environment's lighttpd, as a CGI program and
// as FastCGI workers with persistent connections, and the real CGI program
// started directly for the fault cases. Concurrent writers each get distinct
// numbers, every call is answered, and the shared operation log holds only
// whole entries.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "server/service/GlossixService.h"
#include "tests/server/service/ServiceTestEnv.h"
#include "tests/support/CgiRun.h"

namespace glossix::test {
namespace {

// SOAPAction prefix; the operation name follows the '#'.
const std::string kAction = "urn:GlossixServiceIntf-IGlossixService#";

// An rpc-encoded SOAP 1.1 request whose operation element is in the service namespace. The
// arguments are inserted as they are, and Str does not escape either, so text containing '<' or
// '&' must be escaped before it is passed.
std::string Envelope(const std::string& operation, const std::string& arguments) {
  return R"(<?xml version="1.0"?>)"
         R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
         R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
         R"(SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body>)"
         "<NS1:" + operation + R"( xmlns:NS1="urn:GlossixServiceIntf-IGlossixService">)" + arguments + "</NS1:" +
         operation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}
std::string Int(const char* name, int32_t value) {
  return std::string("<") + name + R"( xsi:type="xsd:int">)" + std::to_string(value) + "</" + name + ">";
}
std::string Str(const char* name, const std::string& value) {
  return std::string("<") + name + R"( xsi:type="xsd:string">)" + value + "</" + name + ">";
}
std::string AddExpression(int32_t id, const std::string& lang, int32_t gid, const std::string& text) {
  return Envelope("addExpression", Int("id", id) + Str("lang", lang) + Int("gid", gid) + Str("expression", text));
}

// How the test environment's lighttpd runs the program; both use the same
// database and log.
struct Mode {
  const char* name;
  const char* urlKey;  // the env file's key of the program's URL
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

const Mode kModes[] = {
    {"CGI", "GLOSSIX_TEST_URL"},
    {"FastCGI", "GLOSSIX_TEST_FASTCGI_URL"},
};

// One keep-alive HTTP client.
class SoapClient {
 public:
  // One easy handle is reused by every Post, so libcurl can keep the connection open between
  // calls. Copying is deleted because the destructor frees the handle.
  explicit SoapClient(std::string baseUrl = ServerUrl()) : curl_(curl_easy_init()), baseUrl_(std::move(baseUrl)) {}
  ~SoapClient() { curl_easy_cleanup(curl_); }
  SoapClient(const SoapClient&) = delete;
  SoapClient& operator=(const SoapClient&) = delete;

  // POSTs `envelope`; answers the status and fills `body`.
  long Post(const std::string& operation, const std::string& envelope, std::string& body) {
    // The write callback appends, so the body of the previous call must go first.
    body.clear();
    std::string url = baseUrl_ + "/soap/IGlossixService";
    std::string action = "SOAPAction: \"" + kAction + operation + "\"";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml");
    headers = curl_slist_append(headers, action.c_str());
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy CURLOPT_POSTFIELDS. The envelope lives until curl_easy_perform returns
    // within this call, and the explicit size stops the body from being cut at a NUL.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, envelope.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(envelope.size()));
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
    // The unary + turns the captureless lambda into a plain function pointer, which the varargs
    // setopt needs. Returning s * n tells curl every byte was taken.
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
      static_cast<std::string*>(out)->append(p, s * n);
      return s * n;
    });
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(curl_);
    curl_slist_free_all(headers);
    long status = 0;
    // On a transport failure, such as the 30-second timeout or a refused connection, the status
    // stays 0, so a caller comparing with 200 fails.
    if (rc == CURLE_OK) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

 private:
  CURL* curl_;
  std::string baseUrl_;
};

// The value of a record field element in a response ("" when absent).
std::string FieldOf(const std::string& body, const std::string& field) {
  std::smatch m;
  std::regex re("<" + field + R"re( xsi:type="xsd:(?:int|string)">([^<]*)</)re" + field + ">");
  return std::regex_search(body, m, re) ? m[1].str() : "";
}

class DictionaryHttp : public testing::TestWithParam<Mode> {
 protected:
  std::string Url() const { return EnvValue(GetParam().urlKey); }
};

TEST_P(DictionaryHttp, ConcurrentWritersGetDistinctNumbersAndEveryCallIsAnswered) {
  const std::string log = EnvValue("GLOSSIX_TEST_LOG");
  // Only what is logged after this point is checked. The shared log may already hold other tests'
  // entries.
  const size_t logStart = ReadWholeFile(log).size();

  SoapClient setup(Url());
  std::string body;
  // A new group, so the rows read back below come only from this test's inserts.
  ASSERT_EQ(setup.Post("addGroup", Envelope("addGroup", Str("name", "egyidejű")), body), 200);
  const std::string gidText = FieldOf(body, "id");
  ASSERT_FALSE(gidText.empty()) << body;
  const int32_t gid = std::stoi(gidText);

  // 8 clients × 50 calls = 400 inserts, all asking for a new number with id -1.
  const int clients = 8, callsEach = 50;
  std::vector<std::vector<int32_t>> ids(clients);
  std::vector<std::string> failures(clients);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    // Each thread writes only its own slots of ids and failures, so no lock is needed. They are
    // read only after every join.
    threads.emplace_back([&, c] {
      SoapClient client(Url());
      std::string answer;
      for (int i = 0; i < callsEach; ++i) {
        std::string text = "c" + std::to_string(c) + "-" + std::to_string(i);
        long status = client.Post("addExpression", AddExpression(-1, "EN", gid, text), answer);
        std::string id = FieldOf(answer, "id");
        // A call counts only if it gets status 200, an id, and the same text echoed back. The
        // first failure ends that client and is kept for the report.
        if (status != 200 || id.empty() || FieldOf(answer, "value") != text) {
          failures[c] = "status " + std::to_string(status) + ": " + answer;
          return;
        }
        ids[c].push_back(std::stoi(id));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<int32_t> distinct;
  for (int c = 0; c < clients; ++c) {
    EXPECT_EQ(failures[c], "") << "client " << c;
    distinct.insert(ids[c].begin(), ids[c].end());
  }
  // 400 distinct ids means no two concurrent inserts were given the same number.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(clients * callsEach));

  // Every row is stored, under the numbers that were answered.
  TempDir dir;
  // Reads through the embedded engine without HTTP, and logs to a private file so the shared log
  // is not touched.
  service::TGlossixService reader(EmbeddedSettings(dir.Path() + "/cgi.log"));
  server::TArrayOfExpression rows = reader.getWordsByGroupId(gid, "EN");
  std::set<int32_t> stored;
  for (const auto& row : rows) stored.insert(row->id);
  EXPECT_EQ(rows.size(), static_cast<size_t>(clients * callsEach));
  EXPECT_EQ(stored, distinct);

  // The log holds whole entries only. Other tests may log at the same time;
  // a line of theirs may be anything except a piece of two entries.
  const std::string added = ReadWholeFile(log).substr(logStart);
  const std::set<std::string> known = {
      "create connection...", "connected.", "close connection...", "disconnected.", "",
      "new query: insert into groups (id,groupname) values (:ID,:GNAME)",
      "new query: insert into expressions (id,gid,lang,expression) values (:ID,:GID,:LANG,:EXP)"};
  const char* phrases[] = {"create connection...", "connected.", "close connection...", "disconnected.",
                           "new query: "};
  size_t inserts = 0, at = 0;
  while (at < added.size()) {
    size_t end = added.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "entry without CR LF at the end of the log";
    std::string line = added.substr(at, end - at);
    at = end + 2;
    // Counted before the known-line check, since this line is also a known one.
    if (line == "new query: insert into expressions (id,gid,lang,expression) values (:ID,:GID,:LANG,:EXP)") ++inserts;
    if (known.count(line)) continue;
    // Another test's entry is fine; a torn one shows a phrase inside the line
    // or two phrases on one line.
    int starts = 0;
    for (const char* phrase : phrases) {
      // rfind with position 0 tests only whether the line starts with the phrase.
      if (line.rfind(phrase, 0) == 0) ++starts;
      // A phrase found after the first character means one entry was glued into another.
      // "disconnected." never reaches here because the known-line check above passes it.
      EXPECT_EQ(line.find(phrase, 1), std::string::npos) << line;
    }
    EXPECT_LE(starts, 1) << line;
  }
  // At least, not exactly, because other tests may insert expressions at the same time.
  EXPECT_GE(inserts, static_cast<size_t>(clients * callsEach));
}

TEST_P(DictionaryHttp, ConcurrentInsertsOfOneKeyLeaveOneRow) {
  SoapClient setup(Url());
  std::string body;
  // A HU row under a new id. All clients below then insert an EN row under that same id at once.
  ASSERT_EQ(setup.Post("addExpression", AddExpression(-1, "HU", 0, "kulcs"), body), 200);
  const int32_t id = std::stoi(FieldOf(body, "id"));

  const int clients = 8;
  std::vector<std::string> answers(clients);
  std::vector<long> statuses(clients);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      SoapClient client(Url());
      statuses[c] = client.Post("addExpression", AddExpression(id, "EN", 0, "key " + std::to_string(c)), answers[c]);
    });
  }
  for (std::thread& t : threads) t.join();
  int withRecord = 0;
  std::string winner;
  for (int c = 0; c < clients; ++c) {
    EXPECT_EQ(statuses[c], 200);
    if (!FieldOf(answers[c], "id").empty()) {
      ++withRecord;
      winner = FieldOf(answers[c], "value");
    } else {
      EXPECT_EQ(answers[c].find("faultcode"), std::string::npos) << answers[c];  // no object, no fault
    }
  }
  // Exactly one client gets a record back. The others are answered without one and without a
  // fault.
  EXPECT_EQ(withRecord, 1);
  TempDir dir;
  service::TGlossixService reader(EmbeddedSettings(dir.Path() + "/cgi.log"));
  server::TExpressionPtr row = reader.getWordById(id, "EN");
  ASSERT_TRUE(row);
  // The row that was kept is the one whose text was answered.
  EXPECT_EQ(row->value, winner);
}

TEST_P(DictionaryHttp, Utf8TextTravelsAsOneCharacterPerByteAndIsStoredAsUtf8) {
  // "tűzoltó" in UTF-8, each byte sent as the character of that code (the
  // client's form), which the XML carries as UTF-8 once more.
  const std::string stored = "t\xC5\xB1zolt\xC3\xB3";
  const std::string onTheWire = "t\xC3\x85\xC2\xB1zolt\xC3\x83\xC2\xB3";
  SoapClient client(Url());
  std::string body;
  ASSERT_EQ(client.Post("addExpression", AddExpression(-1, "HU", 0, onTheWire), body), 200);
  // The answer repeats the value in the form it was sent.
  EXPECT_EQ(FieldOf(body, "value"), onTheWire) << body;
  const int32_t id = std::stoi(FieldOf(body, "id"));

  ASSERT_EQ(client.Post("getWordById", Envelope("getWordById", Int("id", id) + Str("lang", "HU")), body), 200);
  EXPECT_EQ(FieldOf(body, "value"), onTheWire) << body;

  TempDir dir;
  service::TGlossixService reader(EmbeddedSettings(dir.Path() + "/cgi.log"));
  server::TExpressionPtr row = reader.getWordById(id, "HU");
  ASSERT_TRUE(row);
  // Stored as 9 bytes, while 13 bytes were sent.
  EXPECT_EQ(row->value, stored);
}

// Test names end in CGI or FastCGI instead of a parameter index.
INSTANTIATE_TEST_SUITE_P(Modes, DictionaryHttp, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<Mode>& info) { return info.param.name; });

TEST(DictionaryHttpCgi, OpeningFailuresAnswerAFaultWithStatus200) {
  TempDir dir;
  const std::string missing = dir.Path() + "/missing.fdb";
  struct Case {
    const char* name;
    CgiEnv env;
    std::string message;
  } cases[] = {
      {"no database file", {{"GLOSSIX_DATABASE", missing}, {"GLOSSIX_LOG", dir.Path() + "/cgi.log"}},
       "I/O error during \"open\" operation for file \"" + missing + "\""},
      {"no log folder", {{"GLOSSIX_LOG", dir.Path() + "/no-folder/cgi.log"}},
       "Cannot create file \"" + dir.Path() + "/no-folder/cgi.log\". No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // PostSoap runs the CGI program directly, with the case's variables added to its environment.
    CgiResult r = PostSoap(Envelope("getGroups", ""), "\"" + kAction + "getGroups\"", "/soap/IGlossixService", c.env);
    // A failure to open is still an HTTP 200 answer, carrying a SOAP fault.
    EXPECT_EQ(r.Status(), "200 OK");
    EXPECT_NE(r.Body().find("<faultcode>"), std::string::npos) << r.Body();
    EXPECT_NE(r.Body().find(c.message), std::string::npos) << r.Body();
  }
  // Only the first case can write to this log, because the second case's log folder does not
  // exist. So the file holds exactly one frame.
  EXPECT_EQ(ReadWholeFile(dir.Path() + "/cgi.log"), "create connection...\r\nclose connection...\r\ndisconnected.\r\n");
}

}  // namespace
}  // namespace glossix::test
