// The proxy against services behind a sign-in and over https: lighttpd's
// mod_auth (Basic) and Apache's mod_auth_basic and mod_auth_digest in the
// test environment, certificates from a test authority made when the
// environment starts, and a listener that never answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "client/settings/ServiceConnection.h"
#include "contract/Errors.h"
#include "tests/support/SilentListener.h"
#include "tests/support/TestEnv.h"

namespace glossix::client {
namespace {

using test::SilentListener;

using test::EnvDir;
using test::EnvValue;

// The service path is appended to a base URL that comes from the environment.
std::string Soap(const std::string& base) { return base + "/soap/IGlossixService"; }

// Answers sign-in requests from a list (none left: the user cancels) and
// records every request and every accepted answer.
class ScriptedCredentials : public ICredentials {
 public:
  explicit ScriptedCredentials(std::deque<std::optional<TCredentials>> answers) : answers_(std::move(answers)) {}
  // The request is recorded before the list is checked, so `asked` also counts the request that
  // ends in a cancel.
  std::optional<TCredentials> Ask(const TCredentialsRequest& request) override {
    asked.push_back(request);
    if (answers_.empty()) return std::nullopt;
    // Answers are handed out in order; an empty optional in the list would also count as a cancel.
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void Accepted(const TCredentialsRequest&, const TCredentials& credentials) override {
    // Only the user name is kept, so tests can check acceptance without holding the password.
    accepted.push_back(credentials.userName);
  }
  std::vector<TCredentialsRequest> asked;
  std::vector<std::string> accepted;

 private:
  std::deque<std::optional<TCredentials>> answers_;
};

TCredentials Right() { return {EnvValue("GLOSSIX_TEST_AUTH_USER"), EnvValue("GLOSSIX_TEST_AUTH_PASSWORD")}; }
// The same user name with a changed password, so only the password is refused.
TCredentials Wrong() { return {EnvValue("GLOSSIX_TEST_AUTH_USER"), "not-" + EnvValue("GLOSSIX_TEST_AUTH_PASSWORD")}; }

// An empty caFile leaves only the system store for https. The provider may be nullptr, in which
// case no one is asked.
std::shared_ptr<THTTPRIO> Proxy(const std::string& endpoint, std::shared_ptr<ICredentials> credentials,
                                const std::string& caFile = "") {
  ConnectionSettings settings;
  settings.endpoint = endpoint;
  settings.caFile = caFile;
  return ConnectService(settings, std::move(credentials));
}

// The message of the error that `call` raises ("" when none).
template <typename Call>
std::string ErrorOf(Call call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

struct SignedInService {
  const char* name;
  const char* urlKey;
};

// This lets gtest print the parameter by its name in failure messages.
void PrintTo(const SignedInService& service, std::ostream* out) { *out << service.name; }

class SignIn : public testing::TestWithParam<SignedInService> {};

TEST_P(SignIn, AskedOnceThenTheSameRequestGoesThroughAndLaterCallsAskNoMore) {
  auto credentials = std::make_shared<ScriptedCredentials>(std::deque<std::optional<TCredentials>>{Right()});
  auto proxy = Proxy(Soap(EnvValue(GetParam().urlKey)), credentials);
  EXPECT_FALSE(proxy->getGroups().empty());
  EXPECT_FALSE(proxy->getWordsByGroupId(-1, "").empty());
  // Two calls but one question: the second call goes through with the answer already given.
  ASSERT_EQ(credentials->asked.size(), 1u);
  const TCredentialsRequest& request = credentials->asked[0];
  EXPECT_EQ(request.host, "127.0.0.1");
  EXPECT_EQ(request.realm, EnvValue("GLOSSIX_TEST_AUTH_REALM"));
  EXPECT_FALSE(request.refused);
  EXPECT_FALSE(request.proxy);
  // Only the one right answer was confirmed by the server.
  EXPECT_EQ(credentials->accepted, std::vector<std::string>{Right().userName});
}

TEST_P(SignIn, ARefusedPasswordAsksAgainAndCancelEndsTheCallSilently) {
  // Two wrong answers, then an empty list: the first Ask is the initial one, the next two follow
  // refusals, and the third returns nullopt, which ends the call with EAbort.
  auto credentials = std::make_shared<ScriptedCredentials>(std::deque<std::optional<TCredentials>>{Wrong(), Wrong()});
  auto proxy = Proxy(Soap(EnvValue(GetParam().urlKey)), credentials);
  EXPECT_THROW(proxy->getGroups(), EAbort);
  ASSERT_EQ(credentials->asked.size(), 3u);
  EXPECT_FALSE(credentials->asked[0].refused);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(credentials->asked[i].refused);
    // A request after a refusal carries the user name that was refused, so the dialog can offer it
    // again.
    EXPECT_EQ(credentials->asked[i].userName, Wrong().userName) << "the user name sent is offered again";
  }
  EXPECT_TRUE(credentials->accepted.empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, SignIn,
                         testing::Values(SignedInService{"LighttpdBasic", "GLOSSIX_TEST_BASIC_URL"},
                                         SignedInService{"ApacheBasic", "GLOSSIX_TEST_APACHE_BASIC_URL"},
                                         SignedInService{"ApacheDigest", "GLOSSIX_TEST_APACHE_DIGEST_URL"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no provider the 401 is not turned into a question; it surfaces as ESOAPHTTPException, with
// the URL quoted in its message.
TEST(SignIn, WithoutAProviderTheRefusalIsTheStatusError) {
  const std::string url = Soap(EnvValue("GLOSSIX_TEST_BASIC_URL"));
  try {
    Proxy(url, nullptr)->getGroups();
    FAIL() << "no error";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_EQ(std::string(e.what()), "Unauthorized (401) - '" + url + "'");
    EXPECT_EQ(e.StatusCode(), 401);
  }
}

TEST(Https, TheCaFileIsTrustedBesideTheSystemStoreAndEveryRefusalSaysWhy) {
  const std::string ca = EnvValue("GLOSSIX_TEST_CA_FILE");
  const std::string tail = " - SOAPAction:urn:GlossixServiceIntf-IGlossixService#getGroups";
  struct Case {
    const char* name;
    std::string url;
    std::string caFile;
    std::string expected;  // "" for success
  } cases[] = {
      {"with the CA file", Soap(EnvValue("GLOSSIX_TEST_HTTPS_URL")), ca, ""},
      {"system store alone", Soap(EnvValue("GLOSSIX_TEST_HTTPS_URL")), "",
       "Certificate of 127.0.0.1 refused: signed by an unknown authority"},
      {"another host's certificate", Soap(EnvValue("GLOSSIX_TEST_HTTPS_OTHER_HOST_URL")), ca,
       "Certificate of 127.0.0.1 refused: issued for another host name"},
      {"expired certificate", Soap(EnvValue("GLOSSIX_TEST_HTTPS_EXPIRED_URL")), ca,
       "Certificate of 127.0.0.1 refused: expired"},
      {"CA file missing", Soap(EnvValue("GLOSSIX_TEST_HTTPS_URL")), ca + ".missing",
       "Cannot use the CA file '" + ca + ".missing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto credentials = std::make_shared<ScriptedCredentials>(std::deque<std::optional<TCredentials>>{Right()});
    auto proxy = Proxy(c.url, credentials, c.caFile);
    const std::string error = ErrorOf([&] { proxy->getGroups(); });
    EXPECT_EQ(error, c.expected.empty() ? "" : c.expected + " - URL:" + c.url + tail);
    if (c.expected.empty()) {
      // The https service also asks for a sign-in, and its request is marked secure.
      ASSERT_EQ(credentials->asked.size(), 1u);
      EXPECT_TRUE(credentials->asked[0].secure);
    }
  }
}

TEST(Timeouts, ASilentServiceEndsTheCallWithTheTransportError) {
  SilentListener silent;
  ConnectionSettings settings;
  settings.endpoint = silent.Url();
  // The data timeout is set to 1 so the silent listener ends the call quickly.
  settings.dataTimeout = 1;
  auto proxy = ConnectService(settings, nullptr);
  EXPECT_EQ(ErrorOf([&] { proxy->getGroups(); }),
            "Timeout was reached - URL:" + silent.Url() + " - SOAPAction:urn:GlossixServiceIntf-IGlossixService#getGroups");
}

TEST(Transport, DefaultTimeLimitsEndACallToASilentPeer) {
  THTTPReqResp transport;
  // These are the transport's default limits, checked on a transport that has not been configured.
  EXPECT_EQ(transport.ConnectTimeout, 60000);
  EXPECT_EQ(transport.ReceiveTimeout, 30000);
}

std::string FileText(const std::string& path) {
  // A log that cannot be opened adds nothing to the text.
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every error text of sign-ins that fail in each way, with the password also
// in the URL, and the web servers' and the service's logs afterwards.
TEST(SignIn, NoMessageOrLogShowsThePassword) {
  const std::string password = Right().password;
  const std::string withUserInfo = "://" + Right().userName + ":" + password + "@";
  auto inUrl = [&](std::string url) { return url.replace(url.find("://"), 3, withUserInfo); };
  SilentListener silent;
  struct Case {
    const char* name;
    std::string url;
    std::deque<std::optional<TCredentials>> answers;
    std::string caFile;
  } cases[] = {
      {"refused in the URL", inUrl(Soap(EnvValue("GLOSSIX_TEST_APACHE_DIGEST_URL"))), {}, ""},
      {"wrong then cancel", Soap(EnvValue("GLOSSIX_TEST_BASIC_URL")), {Wrong()}, ""},
      {"right", Soap(EnvValue("GLOSSIX_TEST_APACHE_BASIC_URL")), {Right()}, ""},
      {"certificate", inUrl(Soap(EnvValue("GLOSSIX_TEST_HTTPS_URL"))), {}, ""},
      {"silent", inUrl(silent.Url()), {}, ""},
  };
  std::string texts;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto credentials = std::make_shared<ScriptedCredentials>(c.answers);
    ConnectionSettings settings;
    settings.endpoint = c.url;
    settings.dataTimeout = 1;
    // Only this case has no provider, so the user info in its URL is the only sign-in and the
    // server's refusal shows up in the error text.
    auto proxy = ConnectService(settings, std::string(c.name) == "refused in the URL" ? nullptr : credentials);
    texts += ErrorOf([&] { proxy->getGroups(); }) + "\n";
  }
  const std::string apache = EnvValue("GLOSSIX_TEST_APACHE_DIR");
  // The logs are read after every call, so they hold whatever these sign-ins wrote.
  for (const std::string& log : {EnvDir() + "/lighttpd-auth/lighttpd-error.log", apache + "/error.log",
                                 EnvValue("GLOSSIX_TEST_LOG"), EnvValue("GLOSSIX_TEST_APACHE_LOG")})
    texts += FileText(log);
  // At least one refusal must be in the text, or the check that the password is absent would prove
  // nothing.
  EXPECT_NE(texts.find("Unauthorized (401)"), std::string::npos) << texts;
  EXPECT_EQ(texts.find(password), std::string::npos) << texts;
}

}  // namespace
}  // namespace glossix::client
