#include "client/qt/GroupsDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "client/qt/TypingLimit.h"

namespace glossix::client::qt {
namespace {

constexpr int kIdColumnWidth = 64;  // as the id column of the Expressions grid
constexpr int kVisibleRows = 10;
constexpr int kNameColumnChars = 40;

}  // namespace

// Closing the dialog ends its modal run as a rejection (as Escape does).
class GroupsDialog::DialogWindow : public IWindow {
 public:
  explicit DialogWindow(QDialog* dialog) : dialog_(dialog) {}
  void Close() override { dialog_->reject(); }

 private:
  QDialog* dialog_;
};

GroupsDialog::GroupsDialog(IGlossixService& service, IDialogs& dialogs, QWidget* parent) : QDialog(parent) {
  setObjectName("frmGroups");
  setWindowTitle("Groups");
  if (parent) setFont(parent->font());  // a dialog window does not inherit it

  auto* tree = new QTreeWidget(this);
  tree->setObjectName("lvGroups");
  tree->setColumnCount(2);
  tree->setHeaderLabels({"id", "name"});
  tree->setAllColumnsShowFocus(true);
  tree->setUniformRowHeights(true);
  tree->header()->setStretchLastSection(true);
  tree->header()->setSectionsMovable(false);
  tree->setColumnWidth(0, kIdColumnWidth);
  const QFontMetrics metrics(font());
  const int rowHeight = std::max(metrics.height() + 4, tree->sizeHintForRow(0));
  tree->setMinimumSize(kIdColumnWidth + metrics.averageCharWidth() * kNameColumnChars + 2 * tree->frameWidth(),
                       tree->header()->sizeHint().height() + kVisibleRows * rowHeight + 2 * tree->frameWidth());
  lvGroups_ = std::make_unique<QtListView>(tree);

  auto* label = new QLabel("Name:", this);
  label->setObjectName("lblName");
  auto* name = new QLineEdit(this);
  name->setObjectName("edtName");
  label->setBuddy(name);
  TypingLimit::Attach(name, TfrmGroups::kNameMaxChars);
  edtName_ = std::make_unique<QtEdit>(name);

  auto makeButton = [this](const char* objectName, const char* caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    button->setMinimumSize(75, 25);
    // Enter is handled in keyPressEvent; no button takes it by having the focus once.
    button->setAutoDefault(false);
    return button;
  };
  QPushButton* add = makeButton("btnAdd", "Add");
  QPushButton* rename = makeButton("btnRename", "Rename");
  QPushButton* close = makeButton("btnClose", "Close");
  btnAdd_ = std::make_unique<QtButton>(add);
  btnRename_ = std::make_unique<QtButton>(rename);
  btnClose_ = std::make_unique<QtButton>(close);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(label);
  nameRow->addWidget(name, 1);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(add);
  buttonRow->addWidget(rename);
  buttonRow->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree, 1);
  layout->addLayout(nameRow);
  layout->addLayout(buttonRow);

  setTabOrder(tree, name);
  setTabOrder(name, add);
  setTabOrder(add, rename);
  setTabOrder(rename, close);
  // Every change of the selection, the program's too, moves the default frame.
  connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { ShowEnterTarget(); });

  window_ = std::make_unique<DialogWindow>(this);
  form_ = std::make_unique<TfrmGroups>(
      TfrmGroupsControls{window_.get(), lvGroups_.get(), edtName_.get(), btnAdd_.get(), btnRename_.get(),
                         btnClose_.get()},
      dialogs, service);
  ShowEnterTarget();
  adjustSize();
}

GroupsDialog::~GroupsDialog() {
  // The widgets go first, silenced, while the adapters and the form that their
  // signals reach still exist.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->blockSignals(true);
    delete child;
  }
}

bool GroupsDialog::Execute(IGlossixService& service, IDialogs& dialogs, QWidget* parent) {
  GroupsDialog dialog(service, dialogs, parent);
  dialog.exec();
  return dialog.Form().Changed();
}

void GroupsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  // Loads once the dialog is on the screen, so an error box has the dialog behind it.
  QMetaObject::invokeMethod(this, [this] { form_->Run(&TfrmGroups::FormShow); }, Qt::QueuedConnection);
}

void GroupsDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || (event->modifiers() & ~Qt::KeypadModifier)) {
    QDialog::keyPressEvent(event);
    return;
  }
  if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
    if (button->isEnabled()) button->click();
  } else {
    form_->Run(&TfrmGroups::EnterKey);
  }
}

// The button that Enter presses outside the buttons is drawn as the default one.
void GroupsDialog::ShowEnterTarget() {
  const bool renames = form_ && form_->SelectedGroup() != nullptr;
  if (auto* rename = findChild<QPushButton*>("btnRename")) rename->setDefault(renames);
  if (auto* add = findChild<QPushButton*>("btnAdd")) add->setDefault(!renames);
}

}  // namespace glossix::client::qt
