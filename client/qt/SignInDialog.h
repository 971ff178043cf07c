// The sign-in dialog in Qt: the host and realm that ask, the user name
// (prefilled), the password, "Remember password", and a warning when the
// password would travel unencrypted. Modal over its parent window.
#pragma once

#include <QWidget>

#include "client/window/SignIn.h"

namespace glossix::client::qt {

class SignInDialog : public ISignInDialog {
 public:
  // `parent` (may be null) is the window the dialog opens over; it outlives this.
  explicit SignInDialog(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  std::optional<SignInAnswer> Ask(const SignInPrompt& prompt) override;

 private:
  QWidget* parent_;
};

}  // namespace glossix::client::qt
