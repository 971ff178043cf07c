// TSignIn: the window's answer when the service asks for a sign-in. It keeps
// each accepted user name and password for the process's life (per host and
// realm), reads one remembered in the desktop's keyring, and otherwise asks
// the user through ISignInDialog; "Remember password" stores the accepted
// answer in the keyring. Free of any toolkit: the dialog and the keyring are
// interfaces that the Qt adapter (or a test) supplies and that outlive it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "client/proxy/Credentials.h"

namespace glossix::client {

struct SignInPrompt {
  TCredentialsRequest request;
  std::string userName;      // prefilled: the one refused, else the settings' user name
  bool unencrypted = false;  // plain http to a host other than this machine
};

struct SignInAnswer {
  std::string userName;
  std::string password;
  bool remember = false;
};

class ISignInDialog {
 public:
  virtual ~ISignInDialog() = default;
  // Shows the sign-in dialog; none when the user cancels.
  virtual std::optional<SignInAnswer> Ask(const SignInPrompt& prompt) = 0;
};

// Secrets by key, in the desktop's keyring.
class IPasswordStore {
 public:
  virtual ~IPasswordStore() = default;
  // The secret stored under `key`, or none (also when the keyring cannot be reached).
  virtual std::optional<std::string> Read(const std::string& key) = 0;
  // Stores `secret` under `key`; false when the keyring refused it.
  virtual bool Write(const std::string& key, const std::string& secret) = 0;
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(const std::string& host);

class TSignIn : public ICredentials {
 public:
  // `store` may be null: nothing is remembered beyond the process.
  TSignIn(ISignInDialog& dialog, IPasswordStore* store, std::string userName);

  // The settings' user name, prefilled in the dialog.
  void SetUserName(std::string userName) { userName_ = std::move(userName); }

  std::optional<TCredentials> Ask(const TCredentialsRequest& request) override;
  void Accepted(const TCredentialsRequest& request, const TCredentials& credentials) override;

  // The keyring's key of a host and realm: "glossix:<host>:<port>:<realm>".
  static std::string KeyOf(const TCredentialsRequest& request);

 private:
  ISignInDialog& dialog_;
  IPasswordStore* store_;
  std::string userName_;
  std::map<std::string, TCredentials> kept_;
  std::optional<std::string> rememberKey_;  // the last answer, when "Remember password" was ticked
};

}  // namespace glossix::client
