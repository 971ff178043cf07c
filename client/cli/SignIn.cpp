/*
 * Decides where a sign-in password comes from and answers the transport's 401 and 407 questions
 * under one mutex shared by every proxy. Prepare presets a new transport from the accepted
 * credentials, the environment's password, or libcurl's netrc lookup. Ask then chooses between
 * failing at once and prompting on the terminal, counting its questions. Accepted stores the pair
 * that worked, so later proxies and later questions reuse it. Fail records the one reason that
 * Failure reports, and once it is set every further Ask ends at once.
 */
#include "client/cli/SignIn.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "client/cli/TerminalPrompt.h"

namespace glossix::cli {

PasswordSources UserPasswordSources(const std::string& userName) {
  PasswordSources sources;
  sources.userName = userName;
  // An empty GLOSSIX_PASSWORD counts as unset, and so does an empty HOME, which leaves netrcFile
  // empty so that NetrcNamesHost answers false.
  if (const char* password = std::getenv("GLOSSIX_PASSWORD"); password != nullptr && *password != '\0')
    sources.environment = password;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    sources.netrcFile = std::string(home) + "/.netrc";
  sources.terminal = CanPrompt();
  return sources;
}

bool NetrcNamesHost(const std::string& path, const std::string& host) {
  if (path.empty()) return false;
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string content = text.str();
  size_t at = 0;
  // The next blank-separated word; a "macdef" body runs to the next empty line.
  auto next = [&]() -> std::string {
    while (at < content.size() && std::isspace(static_cast<unsigned char>(content[at]))) ++at;
    const size_t start = at;
    while (at < content.size() && !std::isspace(static_cast<unsigned char>(content[at]))) ++at;
    return content.substr(start, at - start);
  };
  for (std::string word = next(); !word.empty(); word = next()) {
    // A default entry matches any host; after "machine", the word read next is the host name to
    // compare.
    if (word == "default") return true;
    if (word == "machine" && next() == host) return true;
    if (word == "macdef") {
      // A macdef body is skipped up to the next blank line, so its words are not taken for
      // entries.
      const size_t end = content.find("\n\n", at);
      at = end == std::string::npos ? content.size() : end;
    }
  }
  return false;
}

SignIn::SignIn(PasswordSources sources) : sources_(std::move(sources)) {}

void SignIn::Prepare(client::THTTPReqResp& transport) {
  std::lock_guard lock(mutex_);
  if (accepted_) {
    transport.UserName = accepted_->userName;
    transport.Password = accepted_->password;
  } else if (sources_.environment) {
    transport.UserName = sources_.userName;
    // Without a user name the environment's password is not sent, and the 401 that follows makes
    // Ask fail with the message asking for a user name.
    transport.Password = sources_.userName.empty() ? "" : *sources_.environment;
  } else {
    // libcurl takes the netrc entry only while no user name is set.
    transport.UseNetrc = true;
  }
}

std::optional<client::TCredentials> SignIn::Ask(const client::TCredentialsRequest& request) {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) return std::nullopt;
  // A proxy made before another one signed in.
  if (accepted_ && !(request.refused && request.userName == accepted_->userName)) return accepted_;

  const std::string status = request.proxy ? "407" : "401";
  const std::string refused = "sign-in refused by " + request.host + " (" + status + ")";
  const std::string asks = request.host + " asks for a sign-in (" + status + ")";
  if (sources_.environment) {
    if (sources_.userName.empty())
      return Fail(asks + ": GLOSSIX_PASSWORD needs a user name (--user or the settings file)");
    return Fail(refused);
  }
  // On the first question, a netrc entry for the host means libcurl has already sent its password,
  // so the refusal ends the command instead of prompting.
  if (questions_ == 0 && NetrcNamesHost(sources_.netrcFile, request.host)) return Fail(refused);
  if (!sources_.terminal) {
    if (questions_ > 0) return Fail(refused);
    return Fail(asks + ": no password (set GLOSSIX_PASSWORD, add the host to ~/.netrc, or run glossix on a terminal)");
  }
  // After kMaxQuestions (3) prompts, the next refusal ends the command.
  if (questions_ >= kMaxQuestions) return Fail(refused);

  std::string where = request.host;
  if (!request.realm.empty()) where += " (" + request.realm + ")";
  if (questions_ > 0) std::fputs("Sign-in refused.\n", stderr);
  ++questions_;
  client::TCredentials answer;
  // A user name that is already known, accepted earlier or given in the sources, is kept, so after
  // a refusal only the password is asked again.
  answer.userName = accepted_ ? accepted_->userName : sources_.userName;
  if (answer.userName.empty()) {
    std::optional<std::string> name = PromptLine("User name for " + where + ": ", true);
    if (!name) return Fail("sign-in to " + request.host + " cancelled");
    answer.userName = *name;
  }
  std::optional<std::string> password = PromptLine("Password for " + answer.userName + " at " + where + ": ", false);
  if (!password) return Fail("sign-in to " + request.host + " cancelled");
  answer.password = *password;
  return answer;
}

void SignIn::Accepted(const client::TCredentialsRequest&, const client::TCredentials& credentials) {
  std::lock_guard lock(mutex_);
  accepted_ = credentials;
}

std::string SignIn::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::optional<client::TCredentials> SignIn::Fail(std::string message) {
  failure_ = std::move(message);
  return std::nullopt;
}

}  // namespace glossix::cli
