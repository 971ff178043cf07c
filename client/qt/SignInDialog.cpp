#include "client/qt/SignInDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace glossix::client::qt {

// Builds the sign-in dialog on the stack at each call and runs it modally with exec. It returns
// the typed user name, password and remember choice only when the user accepts. The texts shown
// follow the request: host and port, whether a proxy asks, the realm, an earlier refusal and an
// unencrypted connection.
std::optional<SignInAnswer> SignInDialog::Ask(const SignInPrompt& prompt) {
  const TCredentialsRequest& request = prompt.request;
  // Widgets made with &dialog as parent die with it when Ask returns, so the pointers read after
  // exec are still valid.
  QDialog dialog(parent_);
  dialog.setObjectName("dlgSignIn");
  dialog.setWindowTitle("Sign in");
  dialog.setModal(true);
  auto* layout = new QVBoxLayout(&dialog);

  const QString host = QString::fromStdString(request.host) + ":" + QString::number(request.port);
  // Example: host "example.org", port 8080, realm "Staff", no proxy gives: example.org:8080 asks
  // you to sign in to "Staff". An empty realm ends the sentence with a full stop instead.
  auto* server = new QLabel(
      (request.proxy ? QString("The proxy %1 asks you to sign in") : QString("%1 asks you to sign in")).arg(host) +
          (request.realm.empty() ? QString(".") : QString(" to \"%1\".").arg(QString::fromStdString(request.realm))),
      &dialog);
  server->setObjectName("lblServer");
  server->setWordWrap(true);
  layout->addWidget(server);
  if (request.refused) {
    auto* refused = new QLabel("The user name or password was refused.", &dialog);
    refused->setObjectName("lblRefused");
    layout->addWidget(refused);
  }
  if (prompt.unencrypted) {
    auto* warning = new QLabel("This connection is not encrypted (http): the password travels readable.", &dialog);
    warning->setObjectName("lblUnencrypted");
    warning->setWordWrap(true);
    layout->addWidget(warning);
  }

  auto* form = new QFormLayout;
  auto* user = new QLineEdit(QString::fromStdString(prompt.userName), &dialog);
  user->setObjectName("edtUser");
  auto* password = new QLineEdit(&dialog);
  password->setObjectName("edtPassword");
  password->setEchoMode(QLineEdit::Password);
  form->addRow("&User name:", user);
  form->addRow("&Password:", password);
  layout->addLayout(form);
  auto* remember = new QCheckBox("&Remember password", &dialog);
  remember->setObjectName("chkRemember");
  layout->addWidget(remember);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName("buttons");
  buttons->button(QDialogButtonBox::Ok)->setText("Sign in");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  (prompt.userName.empty() ? user : password)->setFocus();

  // Cancel, Escape and closing the dialog all reject it and give no answer.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // toStdString gives the texts in UTF-8.
  return SignInAnswer{user->text().toStdString(), password->text().toStdString(), remember->isChecked()};
}

}  // namespace glossix::client::qt
