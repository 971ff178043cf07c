// How the glossix program reaches a service: the real binary against the test
// environment's lighttpd mod_auth (Basic), Apache mod_auth_digest and https
// listeners of a test authority, and a listener that never answers. A sign-in
// with each password source (GLOSSIX_PASSWORD, ~/.netrc, the question on a
// pseudo terminal), refusals with their own status, the CA file from the
// option or the settings file, and the time limit. Every run's standard output
// and standard error are searched for the passwords.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/CommandRun.h"
#include "tests/support/SilentListener.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnv.h"

namespace glossix::test {
namespace {

std::string Soap(const std::string& base) { return base + "/soap/IGlossixService"; }
std::string User() { return EnvValue("GLOSSIX_TEST_AUTH_USER"); }
std::string Password() { return EnvValue("GLOSSIX_TEST_AUTH_PASSWORD"); }
// Not a part of the right one, so that a search for either finds only itself.
std::string WrongPassword() { return "Wr0ng-guess"; }

// Every run gets a home and a configuration folder of its own: no netrc and
// no settings file unless the case writes them, no password in the environment.
struct Home : TempFolder {
  Home() : TempFolder(EnvDir()) {}
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(Path() + "/" + name).parent_path());
    std::ofstream(Path() + "/" + name) << text;
  }
  void Netrc(const std::string& password) const {
    Write(".netrc", "machine 127.0.0.1\n  login " + User() + "\n  password " + password + "\n");
  }
  void Settings(const std::string& lines) const { Write("config/glossix/client.conf", "[connection]\n" + lines); }
  std::map<std::string, std::string> Environment() const {
    return {{"HOME", Path()}, {"XDG_CONFIG_HOME", Path() + "/config"}};
  }
};

// No output of any run may show a password, the right one or the wrong one.
void ExpectNoPassword(const std::string& output) {
  for (const std::string& password : {Password(), WrongPassword()})
    EXPECT_EQ(output.find(password), std::string::npos) << "a password shows in:\n" << output;
}

CommandResult Glossix(const Home& home, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}) {
  CommandOptions options;
  options.setEnv = home.Environment();
  options.setEnv.insert(env.begin(), env.end());
  options.unsetEnv = {"GLOSSIX_ENDPOINT", "GLOSSIX_PASSWORD"};
  options.timeoutSeconds = 60;
  CommandResult result = RunCommand(GLOSSIX_CLI_BIN, args, options);
  ExpectNoPassword(result.out + result.err);
  return result;
}

struct TerminalResult {
  int exitStatus = -1;
  std::string screen;  // standard output and standard error as the terminal shows them
  int questions = 0;
};

// Runs glossix on a pseudo terminal and answers each password question with
// the next of `answers` (each with its own line end, or Ctrl-D).
TerminalResult GlossixOnTerminal(const Home& home, const std::vector<std::string>& args,
                                 std::vector<std::string> answers) {
  TerminalResult result;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed";
    return result;
  }
  if (pid == 0) {
    for (const auto& [name, value] : home.Environment()) setenv(name.c_str(), value.c_str(), 1);
    unsetenv("GLOSSIX_ENDPOINT");
    unsetenv("GLOSSIX_PASSWORD");
    std::vector<std::string> argStrings = {GLOSSIX_CLI_BIN};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  size_t answered = 0;  // the screen up to the last question answered
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd wait{terminal, POLLIN, 0};
    if (poll(&wait, 1, 200) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO: the program has ended
    result.screen.append(buffer, static_cast<size_t>(got));
    const size_t question = result.screen.find("Password for ", answered);
    if (question != std::string::npos && result.screen.ends_with(": ")) {
      ++result.questions;
      answered = result.screen.size();
      if (answers.empty()) continue;
      (void)!write(terminal, answers.front().data(), answers.front().size());
      answers.erase(answers.begin());
    }
  }
  if (std::chrono::steady_clock::now() >= deadline) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(terminal);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ExpectNoPassword(result.screen);
  return result;
}

enum class Source { kEnvironment, kNetrc, kTerminal, kNone };

struct SignInCase {
  const char* name;
  const char* urlKey;
  Source source;
  std::vector<std::string> passwords;  // the environment's or netrc's (one), or the answers in turn
  int exitStatus;
  std::string error;  // standard error, or the end of the terminal's screen
  int questions = 0;
};

TEST(CliSignIn, EachPasswordSourceSignsInAndARefusalEndsWithItsOwnStatus) {
  const std::string right = Password() + "\n", wrong = WrongPassword() + "\n";
  const std::string refused = "glossix: sign-in refused by 127.0.0.1 (401)";
  const SignInCase cases[] = {
      {"environment", "GLOSSIX_TEST_BASIC_URL", Source::kEnvironment, {Password()}, 0, ""},
      {"environment, digest", "GLOSSIX_TEST_APACHE_DIGEST_URL", Source::kEnvironment, {Password()}, 0, ""},
      {"netrc", "GLOSSIX_TEST_BASIC_URL", Source::kNetrc, {Password()}, 0, ""},
      {"terminal", "GLOSSIX_TEST_BASIC_URL", Source::kTerminal, {right}, 0, "", 1},
      {"terminal, wrong then right", "GLOSSIX_TEST_BASIC_URL", Source::kTerminal, {wrong, right}, 0, "", 2},
      {"environment, wrong", "GLOSSIX_TEST_BASIC_URL", Source::kEnvironment, {WrongPassword()}, 5, refused + "\n"},
      {"netrc, wrong", "GLOSSIX_TEST_APACHE_DIGEST_URL", Source::kNetrc, {WrongPassword()}, 5, refused + "\n"},
      {"terminal, wrong three times", "GLOSSIX_TEST_BASIC_URL", Source::kTerminal, {wrong, wrong, wrong}, 5,
       refused + "\r\n", 3},
      {"terminal, Ctrl-D", "GLOSSIX_TEST_BASIC_URL", Source::kTerminal, {"\x04"}, 5,
       "glossix: sign-in to 127.0.0.1 cancelled\r\n", 1},
      {"no password", "GLOSSIX_TEST_BASIC_URL", Source::kNone, {}, 5,
       "glossix: 127.0.0.1 asks for a sign-in (401): no password (set GLOSSIX_PASSWORD, add the host to "
       "~/.netrc, or run glossix on a terminal)\n"},
  };
  for (const SignInCase& c : cases) {
    SCOPED_TRACE(c.name);
    Home home;
    const std::string endpoint = Soap(EnvValue(c.urlKey));
    if (c.source == Source::kTerminal) {
      // The user name from the settings file, the endpoint from the option.
      home.Settings("user=" + User() + "\n");
      const TerminalResult run = GlossixOnTerminal(home, {"--endpoint", endpoint, "groups"}, c.passwords);
      EXPECT_EQ(run.exitStatus, c.exitStatus) << run.screen;
      EXPECT_EQ(run.questions, c.questions) << run.screen;
      EXPECT_NE(run.screen.find("Password for " + User() + " at 127.0.0.1 (" + EnvValue("GLOSSIX_TEST_AUTH_REALM") +
                                "): "),
                std::string::npos)
          << run.screen;
      if (c.exitStatus == 0) {
        EXPECT_NE(run.screen.find("\t"), std::string::npos) << "the groups:\n" << run.screen;
      } else {
        EXPECT_TRUE(run.screen.ends_with(c.error)) << run.screen;
      }
      continue;
    }
    std::map<std::string, std::string> env;
    std::vector<std::string> args = {"--endpoint", endpoint, "groups"};
    if (c.source == Source::kEnvironment) {
      env["GLOSSIX_PASSWORD"] = c.passwords.front();
      args.insert(args.begin(), {"--user", User()});
    }
    if (c.source == Source::kNetrc) home.Netrc(c.passwords.front());
    const CommandResult run = Glossix(home, args, env);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    EXPECT_EQ(run.err, c.error);
    if (c.exitStatus == 0) {
      EXPECT_NE(run.out.find("\t"), std::string::npos) << "the groups:\n" << run.out;
    }
  }
}

TEST(CliSignIn, APasswordInTheUrlIsNeitherUsedForMoreNorShown) {
  Home home;
  std::string url = Soap(EnvValue("GLOSSIX_TEST_BASIC_URL"));
  const std::string shown = url;
  url.replace(url.find("://"), 3, "://" + User() + ":" + WrongPassword() + "@");
  const CommandResult run = Glossix(home, {"--endpoint", url, "groups"});
  EXPECT_EQ(run.exitStatus, 5);
  EXPECT_EQ(run.err.rfind("glossix: ", 0), 0u) << run.err;
}

TEST(CliHttps, TheCaFileFromTheOptionOrTheSettingsIsTrustedAndWithoutItTheCertificateIsRefused) {
  const std::string endpoint = Soap(EnvValue("GLOSSIX_TEST_HTTPS_URL"));
  const std::string ca = EnvValue("GLOSSIX_TEST_CA_FILE");
  const std::string refused = "glossix: Certificate of 127.0.0.1 refused: signed by an unknown authority - URL:" +
                              endpoint + " - SOAPAction:urn:GlossixServiceIntf-IGlossixService#getGroups\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string settings;
    int exitStatus;
    std::string error;
  } cases[] = {
      {"--cacert", {"--cacert", ca}, "", 0, ""},
      {"the settings file", {}, "cafile=" + ca + "\n", 0, ""},
      {"--cacert over the settings file", {"--cacert", ca}, "cafile=/nonexistent.pem\n", 0, ""},
      {"the system store alone", {}, "", 3, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home home;
    home.Settings("endpoint=" + endpoint + "\nuser=" + User() + "\n" + c.settings);
    std::vector<std::string> args = c.options;
    args.push_back("groups");
    const CommandResult run = Glossix(home, args, {{"GLOSSIX_PASSWORD", Password()}});
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    EXPECT_EQ(run.err, c.error);
  }
}

TEST(CliTimeouts, ASilentServiceEndsWithTheTransportErrorAndStatusThree) {
  SilentListener silent;
  Home home;
  // Killed after 8 s (status 137) if the limit of 2 s did not end it; a
  // limit measured as an average rate ends it only after 7 s or more.
  CommandOptions options;
  options.setEnv = home.Environment();
  options.unsetEnv = {"GLOSSIX_ENDPOINT", "GLOSSIX_PASSWORD"};
  options.timeoutSeconds = 8;
  const CommandResult run = RunCommand(GLOSSIX_CLI_BIN, {"--timeout", "2", "--endpoint", silent.Url(), "groups"}, options);
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_EQ(run.err, "glossix: Timeout was reached - URL:" + silent.Url() +
                         " - SOAPAction:urn:GlossixServiceIntf-IGlossixService#getGroups\n");
}

}  // namespace
}  // namespace glossix::test
