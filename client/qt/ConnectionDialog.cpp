/*
 * Runs the connection dialog modally on the stack; every widget is a child of the dialog and is
 * destroyed with it. The signal lambdas capture locals by reference, which holds because exec()
 * runs the event loop inside Execute. fields() copies `current` and overwrites the three edited
 * values with trimmed text; both Test and OK's result use it.
 */
#include "client/qt/ConnectionDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/settings/ServiceConnection.h"
#include "client/window/ErrorDisplay.h"
#include "contract/Errors.h"

namespace glossix::client::qt {

// Builds a proxy from the settings, counts the groups from getGroups and lets the proxy go. One
// group reads "Connected: 1 group.", three read "Connected: 3 groups.".
QString ConnectionDialog::TestLine(const ConnectionSettings& settings, std::shared_ptr<ICredentials> credentials) {
  try {
    const size_t groups = ConnectService(settings, std::move(credentials))->getGroups().size();
    return QString("Connected: %1 group%2.").arg(groups).arg(groups == 1 ? "" : "s");
  } catch (const EAbort&) {
    return "Sign-in cancelled.";
  } catch (const std::exception& e) {
    // With no display text the line is just "Failed: ". QChar and char16_t are both 16-bit, so the
    // UTF-16 data is used as it is.
    const std::u16string text = ErrorDisplayText(e).value_or(u"");
    return "Failed: " + QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
  }
}

std::optional<ConnectionSettings> ConnectionDialog::Execute(const ConnectionSettings& current,
                                                            std::shared_ptr<ICredentials> credentials,
                                                            QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName("dlgConnection");
  dialog.setWindowTitle("Connection");
  dialog.setModal(true);
  dialog.setMinimumWidth(560);
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* endpoint = new QLineEdit(QString::fromStdString(current.endpoint), &dialog);
  endpoint->setObjectName("edtEndpoint");
  auto* user = new QLineEdit(QString::fromStdString(current.userName), &dialog);
  user->setObjectName("edtUser");
  auto* caFile = new QLineEdit(QString::fromStdString(current.caFile), &dialog);
  caFile->setObjectName("edtCAFile");
  caFile->setPlaceholderText("only for a certificate authority that this machine does not trust");
  auto* browse = new QPushButton("&Browse...", &dialog);
  browse->setObjectName("btnBrowse");
  auto* caRow = new QHBoxLayout;
  caRow->addWidget(caFile, 1);
  caRow->addWidget(browse);
  form->addRow("&Endpoint:", endpoint);
  form->addRow("&User name:", user);
  auto* caLabel = new QLabel("&CA file:", &dialog);  // a row of two widgets needs its own label
  caLabel->setBuddy(caFile);
  form->addRow(caLabel, caRow);
  layout->addLayout(form);

  auto* testRow = new QHBoxLayout;
  auto* test = new QPushButton("&Test", &dialog);
  test->setObjectName("btnTest");
  auto* result = new QLabel(&dialog);
  result->setObjectName("lblTestResult");
  result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  testRow->addWidget(test);
  testRow->addWidget(result, 1);
  layout->addLayout(testRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName("buttons");
  layout->addWidget(buttons);

  auto fields = [&] {
    ConnectionSettings settings = current;
    settings.endpoint = endpoint->text().trimmed().toStdString();
    settings.userName = user->text().trimmed().toStdString();
    settings.caFile = caFile->text().trimmed().toStdString();
    return settings;
  };
  // An empty name from a cancelled file dialog keeps the old path.
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    const QString file = QFileDialog::getOpenFileName(&dialog, "CA file", caFile->text(),
                                                      "Certificates (*.pem *.crt);;All files (*)");
    if (!file.isEmpty()) caFile->setText(file);
  });
  QObject::connect(test, &QPushButton::clicked, &dialog, [&] {
    result->setText("Testing...");
    // Test makes the call on the GUI thread, so the label is repainted now; otherwise "Testing..."
    // would never be drawn.
    result->repaint();
    result->setText(TestLine(fields(), credentials));
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // A blank endpoint, including one of spaces only, keeps the dialog open and shows a hint in
    // the result line.
    if (endpoint->text().trimmed().isEmpty()) {
      result->setText("Type the service's endpoint.");
      return;
    }
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // fields() can still read the widgets here, because the dialog lives until Execute returns.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return fields();
}

}  // namespace glossix::client::qt
