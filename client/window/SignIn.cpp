/*
 * Answers the service's sign-in requests. Ask tries, in order, the credentials accepted earlier in
 * this process under the request's key, then a secret in the password store, and only then the
 * dialog; a refused request drops the kept entry and goes straight to the dialog. Accepted keeps
 * the credentials that worked and writes them to the store only when the last dialog answer for
 * the same key had "Remember password" ticked, so Ask must come before its Accepted.
 */
#include "client/window/SignIn.h"

namespace glossix::client {
namespace {

// A remembered sign-in: the user name and the password on separate lines.
std::string SecretOf(const TCredentials& credentials) { return credentials.userName + "\n" + credentials.password; }

// Everything after the first newline is the password, so "ann\npw" gives {"ann", "pw"}; no
// newline, or an empty user name ("\npw"), gives none and Ask shows the dialog.
std::optional<TCredentials> CredentialsOf(const std::string& secret) {
  size_t line = secret.find('\n');
  if (line == std::string::npos || line == 0) return std::nullopt;
  return TCredentials{secret.substr(0, line), secret.substr(line + 1)};
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

TSignIn::TSignIn(ISignInDialog& dialog, IPasswordStore* store, std::string userName)
    : dialog_(dialog), store_(store), userName_(std::move(userName)) {}

std::string TSignIn::KeyOf(const TCredentialsRequest& request) {
  return "glossix:" + request.host + ":" + std::to_string(request.port) + ":" + request.realm;
}

std::optional<TCredentials> TSignIn::Ask(const TCredentialsRequest& request) {
  const std::string key = KeyOf(request);
  // A tick from an earlier Ask that was never accepted must not carry over to this request.
  rememberKey_.reset();
  if (request.refused) {
    // The kept credentials were just refused, so they are dropped and the store is skipped too.
    kept_.erase(key);
  } else {
    // A new proxy (another connection, or the next start) signs in without asking.
    if (auto kept = kept_.find(key); kept != kept_.end()) return kept->second;
    if (store_) {
      if (auto secret = store_->Read(key)) {
        if (auto remembered = CredentialsOf(*secret)) return remembered;
      }
    }
  }
  SignInPrompt prompt;
  prompt.request = request;
  prompt.userName = request.userName.empty() ? userName_ : request.userName;
  prompt.unencrypted = !request.secure && !IsLoopbackHost(request.host);
  std::optional<SignInAnswer> answer = dialog_.Ask(prompt);
  if (!answer) return std::nullopt;
  // Only marked here; Accepted writes it, so a refused password is never stored.
  if (answer->remember) rememberKey_ = key;
  return TCredentials{answer->userName, answer->password};
}

void TSignIn::Accepted(const TCredentialsRequest& request, const TCredentials& credentials) {
  const std::string key = KeyOf(request);
  kept_[key] = credentials;
  if (store_ && rememberKey_ == key) store_->Write(key, SecretOf(credentials));
  rememberKey_.reset();
}

}  // namespace glossix::client
