/*
 * Qt main window of the expressions form. It lays out widgets at fixed design coordinates, wraps
 * each widget the form uses in an adapter, and hands the adapters to TfrmExp through controls_.
 * The constructor builds widgets and adapters, fills controls_, makes the form and runs
 * FormCreate, and only after that binds keys and signals that call form_. It switches the edit
 * area and grid between the rows and pairs views, remembers the choice in QSettings, and changes
 * services through the connection dialog while keeping the status bar's address in step.
 */
#include "client/qt/ExpressionsWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QShowEvent>
#include <QUrl>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "client/proxy/HTTPRIO.h"
#include "client/qt/ConnectionDialog.h"
#include "client/qt/KeyAction.h"
#include "client/settings/ServiceConnection.h"
#include "client/qt/TypingLimit.h"

namespace glossix::client::qt {
namespace {

constexpr int kInputTop = 24;
constexpr int kInputHeight = 21;
constexpr int kLabelTop = 28;
constexpr int kLabelHeight = 13;
constexpr int kRowHeight = 24;
// Index 0 is the vertical header's width and 1 to 3 are the widths of table columns 0 to 2; the
// last one grows with any width above kDesignWidth.
constexpr int kColumnWidths[] = {64, 128, 144, 422};
// The same layout for the pair view, whose two text columns share the room equally.
constexpr int kPairColumnWidths[] = {64, 128, 283, 283};
constexpr int kDesignWidth = 870;
// Every control of the edit area and the button bar stays in view, with a
// few grid rows.
constexpr QSize kMinimumSize(kDesignWidth, 320);

// What the window remembers between starts: $XDG_CONFIG_HOME/glossix/window.conf.
QSettings WindowSettings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "glossix", "window"); }

// Places a label at its design position; a wider or taller default font gets
// the room it needs, centred on the same line as the inputs.
void PlaceLabel(QLabel* label, int left, int width) {
  // Example: a hint 17 high gives height 17 and top 28 + (13 - 17) / 2 = 26, so the label stays
  // centred on the input line; the width never drops below the hint.
  const QSize hint = label->sizeHint();
  const int height = std::max(kLabelHeight, hint.height());
  const int top = kLabelTop + (kLabelHeight - height) / 2;
  label->setGeometry(left, top, std::max(width, hint.width()), height);
}

}  // namespace

ExpressionsWindow::ExpressionsWindow(ServiceFactory makeService, IDialogs* dialogs) {
  setObjectName("frmExp");
  setWindowTitle("Expressions");
  // 870 wide, the design width from which the column arithmetic measures extra room.
  setGeometry(192, 114, 870, 500);
  QFont font = this->font();
  font.setFamily("Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  setFont(font);
  QPalette palette = this->palette();
  // The window background takes the button colour.
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* box = new QGroupBox("Expression", central);
  box->setObjectName("gbExpEdit");
  box->setFixedHeight(61);
  auto* panel = new QFrame(central);
  panel->setObjectName("Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setFixedHeight(41);
  layout->addWidget(box);
  layout->addWidget(panel);
  // The central widget is set before BuildGrid, which parents the table to centralWidget().
  setCentralWidget(central);

  BuildEditArea(box);
  BuildButtonBar(panel);
  layout->addWidget(BuildSearchBar(central));
  BuildGrid();
  // The grid is found by its object name and gets the stretch, so it takes up changes in height.
  layout->addWidget(findChild<QTableView*>("sgExpressions"), 1);
  BuildMenu();
  BuildStatusBar();
  setMinimumSize(kMinimumSize);

  auto* timer = new QTimer(this);
  timer->setObjectName("chgTimer");
  // The timer is parented to the window, not to the central widget, so the destructor deletes it
  // separately; the form gets it through its adapter.
  timer->setInterval(800);
  chgTimer_ = std::make_unique<QtTimer>(timer);
  window_ = std::make_unique<QtWindow>(this);
  // Tab order is set here because every widget it looks up by name now exists.
  SetTabOrder();

  // Without injected dialogs the window makes its own, titled from the executable's path and kept
  // in ownDialogs_.
  if (!dialogs) {
    ownDialogs_ = std::make_unique<QtDialogs>(ApplicationTitle(QCoreApplication::applicationFilePath()), this);
    dialogs = ownDialogs_.get();
  }
  // controls_ holds raw pointers to adapters owned by the window's members; BuildButtonBar already
  // filled in the buttons.
  controls_.window = window_.get();
  controls_.gbExpEdit = gbExpEdit_.get();
  controls_.edtId = edtId_.get();
  controls_.edtExpression = edtExpression_.get();
  controls_.cbxGroup = cbxGroup_.get();
  controls_.cbxLanguage = cbxLanguage_.get();
  controls_.sgExpressions = sgExpressions_.get();
  controls_.Exit1 = exit1_.get();
  controls_.chgTimer = chgTimer_.get();
  controls_.EditGroups1 = editGroups1_.get();
  controls_.edtSearch = edtSearch_.get();
  controls_.stRows = stRows_.get();
  controls_.edtEnglish = edtEnglish_.get();
  // Noted wraps the factory so that the proxy made by FormCreate sets address_, which the status
  // bar shows on the next line.
  form_ = std::make_unique<TfrmExp>(controls_, *dialogs, Noted(std::move(makeService)));
  form_->Run(&TfrmExp::FormCreate);
  findChild<QLabel*>("stAddress")->setText(address_);
  // Keys are bound only now, because their handlers call form_.
  BindKeys();

  auto* pairs = findChild<QAction*>("ViewPairs1");
  connect(pairs, &QAction::toggled, this, [this](bool on) { ShowPairs(on); });
  // Headings are clickable only in the pairs view (see ShowPairs), so sorting is requested only
  // there.
  connect(findChild<QTableView*>("sgExpressions")->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) {
            form_->SortPairsBy(section + 1);  // grid column 0 is the vertical header
          });
  // The view chosen last time; the rows view unless the pairs were.
  if (WindowSettings().value("view/pairs", false).toBool()) pairs->setChecked(true);
}

ServiceFactory ExpressionsWindow::Noted(ServiceFactory makeService) {
  // The status bar names the endpoint of the proxy that FormCreate makes.
  return [this, makeService = std::move(makeService)] {
    // address_ is set only for a THTTPRIO; any other service leaves it unchanged. RemoveUserInfo
    // keeps credentials out of the status bar.
    std::shared_ptr<IGlossixService> service = makeService();
    if (auto* rio = dynamic_cast<THTTPRIO*>(service.get()))
      address_ = QUrl(QString::fromStdString(rio->URL())).toDisplayString(QUrl::RemoveUserInfo);
    return service;
  };
}

void ExpressionsWindow::UseConnection(ConnectionSettings settings, std::string path, std::shared_ptr<TSignIn> signIn) {
  connection_ = std::move(settings);
  connectionPath_ = std::move(path);
  signIn_ = std::move(signIn);
  // The Connection... item stays disabled until this call supplies the settings, path and sign-in
  // that it works with.
  findChild<QAction*>("Connection1")->setEnabled(true);
}

void ExpressionsWindow::EditConnection() {
  // A cancelled dialog changes nothing.
  if (auto chosen = ConnectionDialog::Execute(connection_, signIn_, this)) SwitchTo(*chosen);
}

void ExpressionsWindow::SwitchTo(const ConnectionSettings& chosen) {
  // A failure to read or write the file is shown, but the switch still goes ahead.
  try {
    // The file keeps what the dialog does not show (the time limits).
    ConnectionSettings file = LoadConnectionSettings(connectionPath_);
    file.endpoint = chosen.endpoint;
    file.userName = chosen.userName;
    file.caFile = chosen.caFile;
    SaveConnectionSettings(connectionPath_, file);
  } catch (const std::exception& e) {
    form_->ShowException(e);
  }
  connection_ = chosen;
  // The sign-in gets the new user name before the new proxy can ask for it.
  if (signIn_) signIn_->SetUserName(chosen.userName);
  // Cleared so that a failed switch, or a service that is not a THTTPRIO, leaves no stale address;
  // if the factory made a proxy before the error, its address is still shown.
  address_.clear();
  auto* addressLabel = findChild<QLabel*>("stAddress");
  try {
    form_->SwitchService(Noted([settings = chosen, signIn = signIn_] { return ConnectService(settings, signIn); }));
  } catch (const std::exception& e) {
    addressLabel->setText(address_);
    form_->ShowException(e);
    return;
  }
  addressLabel->setText(address_);
}

ExpressionsWindow::~ExpressionsWindow() {
  // Widgets and timer go first, while the adapters and the form that their
  // signals reach still exist.
  delete takeCentralWidget();
  // The timer is not under the central widget, so it needs its own delete.
  delete findChild<QTimer*>("chgTimer");
}

void ExpressionsWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous shows, such as a restore by the window system, are ignored, and shown_ makes
  // FormShow run at most once.
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  // Loads once the window is on the screen, so an error box has a window behind it.
  QMetaObject::invokeMethod(this, [this] { form_->Run(&TfrmExp::FormShow); }, Qt::QueuedConnection);
}

void ExpressionsWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The checks cover calls made before the grid or the form exists. Example: a width of 1000 in
  // the rows view gives column 2 a width of 422 + 130 = 552; below 870 nothing is added.
  if (auto* grid = findChild<QTableView*>("sgExpressions"))
    grid->setColumnWidth(2, (form_ && form_->PairView() ? kPairColumnWidths : kColumnWidths)[3] +
                             std::max(0, width() - kDesignWidth));
}

void ExpressionsWindow::BindKeys() {
  // Each button gets its key and a tooltip such as "Add (Ctrl+N)" in the platform's notation.
  const std::pair<const char*, QKeySequence> buttonKeys[] = {
      {"btnAdd", QKeySequence(Qt::CTRL | Qt::Key_N)},    {"btnModify", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {"btnDelete", QKeySequence(Qt::Key_Delete)},       {"btnFilter", QKeySequence(Qt::CTRL | Qt::Key_L)},
      {"btnSave", QKeySequence(Qt::CTRL | Qt::Key_S)}};
  for (const auto& [name, keys] : buttonKeys) {
    auto* button = findChild<QPushButton*>(name);
    button->setShortcut(keys);
    button->setToolTip(button->text() + " (" + keys.toString(QKeySequence::NativeText) + ")");
  }
  // Window-wide shortcuts that run a form handler through form_->Run; Return and keypad Enter both
  // reach EnterKey.
  auto bind = [this](QKeySequence keys, void (TfrmExp::*handler)()) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, [this, handler] { form_->Run(handler); });
  };
  bind(QKeySequence(Qt::Key_Return), &TfrmExp::EnterKey);
  bind(QKeySequence(Qt::Key_Enter), &TfrmExp::EnterKey);
  bind(QKeySequence(Qt::Key_Escape), &TfrmExp::EscapeKey);

  QLineEdit* search = findChild<QLineEdit*>("edtSearch");
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  // Ctrl+F focuses the search field and selects its text so that typing replaces it.
  connect(find, &QShortcut::activated, search, [search] {
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
  });
  // Escape in the search field empties it, ahead of the window's Escape.
  KeyAction::Attach(search, Qt::Key_Escape, [this] { form_->Run(&TfrmExp::edtSearchEscape); });
}

void ExpressionsWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  bar->setFixedHeight(19);
  // The address label stretches and is set directly by the window; only the row count on the right
  // gets an adapter for the form.
  auto* address = new QLabel(bar);
  address->setObjectName("stAddress");
  address->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* rows = new QLabel(bar);
  rows->setObjectName("stRows");
  bar->addWidget(address, 1);
  bar->addPermanentWidget(rows);
  stRows_ = std::make_unique<QtText>(rows);
}

void ExpressionsWindow::BuildEditArea(QGroupBox* box) {
  struct LabelPlace {
    const char* name;
    int left, width;
    const char* caption;
  };
  // Adapters of the group box's controls, in creation order, handed to the QtGroupBox at the end.
  std::vector<IControl*> inside;
  auto addLabel = [&](const LabelPlace& place) {
    auto* label = new QLabel(place.caption, box);
    label->setObjectName(place.name);
    PlaceLabel(label, place.left, place.width);
    labels_.push_back(std::make_unique<QtLabel>(label));
    inside.push_back(labels_.back().get());
  };

  addLabel({"Label4", 12, 12, "Id:"});
  auto* id = new QLineEdit(box);
  id->setObjectName("edtId");
  // Inputs share kInputTop and kInputHeight, and PlaceLabel puts the labels on the same line.
  id->setGeometry(36, kInputTop, 45, kInputHeight);
  edtId_ = std::make_unique<QtEdit>(id);
  inside.push_back(edtId_.get());

  addLabel({"Label2", 92, 54, "Expression:"});
  auto* expression = new QLineEdit(box);
  expression->setObjectName("edtExpression");
  expression->setGeometry(156, kInputTop, 317, kInputHeight);
  TypingLimit::Attach(expression, 256);
  edtExpression_ = std::make_unique<QtEdit>(expression);
  inside.push_back(edtExpression_.get());

  // The pair view's English text; in that view Id and Language give way to it.
  auto* englishLabel = new QLabel("English:", box);
  englishLabel->setObjectName("Label5");
  PlaceLabel(englishLabel, 268, 44);
  // Hidden until ShowPairs turns the pair view on, like the English field below.
  englishLabel->hide();
  labels_.push_back(std::make_unique<QtLabel>(englishLabel));
  inside.push_back(labels_.back().get());
  auto* english = new QLineEdit(box);
  english->setObjectName("edtEnglish");
  english->setGeometry(316, kInputTop, 157, kInputHeight);
  english->hide();
  TypingLimit::Attach(english, 256);
  edtEnglish_ = std::make_unique<QtEdit>(english);

  addLabel({"Label1", 480, 32, "Group:"});
  auto* group = new QComboBox(box);
  group->setObjectName("cbxGroup");
  group->setGeometry(520, kInputTop, 125, kInputHeight);
  cbxGroup_ = std::make_unique<QtDropDownList>(group);
  inside.push_back(cbxGroup_.get());

  addLabel({"Label3", 664, 51, "Language:"});
  auto* language = new QComboBox(box);
  language->setObjectName("cbxLanguage");
  language->setGeometry(724, kInputTop, 125, kInputHeight);
  cbxLanguage_ = std::make_unique<QtDropDownList>(language);
  // The first entry is an empty string, before "HU" and "EN".
  for (const char16_t* entry : {u"", u"HU", u"EN"}) cbxLanguage_->Add(entry);
  inside.push_back(cbxLanguage_.get());

  gbExpEdit_ = std::make_unique<QtGroupBox>(std::move(inside));
}

QPushButton* ExpressionsWindow::AddButton(QFrame* panel, const char* name, int left, const char* caption) {
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(name);
  button->setGeometry(left, 8, 75, 25);
  // The adapter is appended to buttons_ in call order, and BuildButtonBar relies on that order.
  buttons_.push_back(std::make_unique<QtButton>(button));
  return button;
}

void ExpressionsWindow::BuildButtonBar(QFrame* panel) {
  AddButton(panel, "btnAdd", 16, "Add");
  AddButton(panel, "btnModify", 100, "Modify");
  AddButton(panel, "btnSave", 184, "Save");
  AddButton(panel, "btnCancel", 268, "Cancel");
  AddButton(panel, "btnDelete", 352, "Delete");
  AddButton(panel, "btnFilter", 684, "Filter");
  // Clear filter starts disabled.
  AddButton(panel, "btnClearFilter", 776, "Clear filter")->setEnabled(false);
  // The targets follow the AddButton calls one for one, so buttons_ must hold exactly these seven
  // in this order; otherwise adapters land on the wrong fields.
  IButton** targets[] = {&controls_.btnAdd,    &controls_.btnModify, &controls_.btnSave,       &controls_.btnCancel,
                       &controls_.btnDelete, &controls_.btnFilter, &controls_.btnClearFilter};
  for (size_t i = 0; i < buttons_.size(); ++i) *targets[i] = buttons_[i].get();
}

QWidget* ExpressionsWindow::BuildSearchBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setObjectName("pnlSearch");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 3, 8, 3);
  auto* label = new QLabel("Search:", bar);
  label->setObjectName("lblSearch");
  auto* search = new QLineEdit(bar);
  search->setObjectName("edtSearch");
  search->setPlaceholderText("text in either language, without accents if you like (Ctrl+F)");
  search->setClearButtonEnabled(true);
  label->setBuddy(search);
  row->addWidget(label);
  row->addWidget(search, 1);
  edtSearch_ = std::make_unique<QtEdit>(search);
  return bar;
}

void ExpressionsWindow::BuildGrid() {
  // Grid column 0 is the vertical header (fixed), columns 1-3 are the table's.
  auto* table = new QTableView(centralWidget());
  table->setObjectName("sgExpressions");
  // The adapter counts four columns, with the vertical header as column 0.
  sgExpressions_ = std::make_unique<QtStringGrid>(table, 4);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setShowGrid(true);
  table->setWordWrap(false);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setCornerButtonEnabled(false);
  table->setTabKeyNavigation(false);  // Tab moves on to the next control
  QHeaderView* rows = table->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(kRowHeight);
  rows->setFixedWidth(kColumnWidths[0]);
  rows->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QHeaderView* headings = table->horizontalHeader();
  headings->setFixedHeight(kRowHeight);
  headings->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Headings start unclickable; ShowPairs enables them for sorting in the pairs view.
  headings->setSectionsClickable(false);
  headings->setHighlightSections(false);
  rows->setHighlightSections(false);
  // Table column col - 1 gets kColumnWidths[col]; for example, column 0 gets 128.
  for (int col = 1; col < 4; ++col) table->setColumnWidth(col - 1, kColumnWidths[col]);
}

void ExpressionsWindow::BuildMenu() {
  QMenuBar* menu = menuBar();
  menu->setObjectName("mMenu");
  QMenu* file = menu->addMenu("&File");
  QAction* connection = file->addAction("&Connection...");
  connection->setObjectName("Connection1");
  connection->setEnabled(false);  // until UseConnection
  connect(connection, &QAction::triggered, this, [this] { EditConnection(); });
  file->addSeparator();
  QAction* exit = file->addAction("E&xit");
  exit->setObjectName("Exit1");
  // Only Exit and Edit Groups get adapters for the form; the window handles Connection itself, and
  // the constructor wires up Pairs.
  exit1_ = std::make_unique<QtMenuItem>(exit);
  QMenu* edit = menu->addMenu("&Edit");
  QAction* editGroups = edit->addAction("Edit &Groups");
  editGroups->setObjectName("EditGroups1");
  editGroups1_ = std::make_unique<QtMenuItem>(editGroups);
  QMenu* view = menu->addMenu("&View");
  QAction* pairs = view->addAction("&Pairs");
  pairs->setObjectName("ViewPairs1");
  pairs->setCheckable(true);
}

// Example in the pairs view at the design width: the columns are 128, 283 and 283, and Expression
// is relabelled "Hungarian:" at 72 with width 190.
void ExpressionsWindow::ShowPairs(bool on) {
  // The edit area: Hungarian and English side by side, or the designed row.
  for (const char* name : {"Label4", "edtId", "Label3", "cbxLanguage"}) findChild<QWidget*>(name)->setVisible(!on);
  for (const char* name : {"Label5", "edtEnglish"}) findChild<QWidget*>(name)->setVisible(on);
  auto* expressionLabel = findChild<QLabel*>("Label2");
  expressionLabel->setText(on ? "Hungarian:" : "Expression:");
  PlaceLabel(expressionLabel, on ? 12 : 92, 54);
  findChild<QWidget*>("edtExpression")->setGeometry(on ? 72 : 156, kInputTop, on ? 190 : 317, kInputHeight);
  // With pairs on, English follows the Hungarian field; with pairs off, it goes back behind the
  // search field, where SetTabOrder put it.
  setTabOrder(findChild<QWidget*>(on ? "edtExpression" : "edtSearch"), findChild<QWidget*>("edtEnglish"));

  auto* grid = findChild<QTableView*>("sgExpressions");
  grid->horizontalHeader()->setSectionsClickable(on);
  const int* widths = on ? kPairColumnWidths : kColumnWidths;
  for (int col = 1; col < 3; ++col) grid->setColumnWidth(col - 1, widths[col]);
  grid->setColumnWidth(2, widths[3] + std::max(0, width() - kDesignWidth));
  // The form switches its view after the grid widths are set, and the choice is stored for the
  // next start.
  form_->Run(on ? &TfrmExp::ShowPairsView : &TfrmExp::ShowRowsView);
  WindowSettings().setValue("view/pairs", on);
}

void ExpressionsWindow::SetTabOrder() {
  const char* order[] = {"cbxGroup",  "edtExpression",  "cbxLanguage", "edtId",   "btnAdd",    "btnDelete",
                         "btnFilter", "btnClearFilter", "btnModify",   "btnSave", "btnCancel", "sgExpressions"};
  // Links each name to the next, so Tab runs from cbxGroup to sgExpressions in this order.
  for (size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(findChild<QWidget*>(order[i]), findChild<QWidget*>(order[i + 1]));
  // The search field comes after the designed order; the English field (pair
  // view only) after it until the pair view moves it beside the Hungarian.
  setTabOrder(findChild<QWidget*>("sgExpressions"), findChild<QWidget*>("edtSearch"));
  setTabOrder(findChild<QWidget*>("edtSearch"), findChild<QWidget*>("edtEnglish"));
}

}  // namespace glossix::client::qt
