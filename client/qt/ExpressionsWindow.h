// The Expressions window in Qt 6 Widgets: builds the layout, wraps each widget
// in its control adapter and runs the toolkit-free TfrmExp over them. The
// window owns its widgets (as Qt children), the adapters, the dialogs and the
// TfrmExp, which in turn owns the service proxy.
#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "client/qt/QtControls.h"
#include "client/qt/QtDialogs.h"
#include "client/settings/ConnectionSettings.h"
#include "client/window/SignIn.h"
#include "client/window/uDictClient.h"

class QGroupBox;
class QFrame;
class QPushButton;

namespace glossix::client::qt {

class ExpressionsWindow : public QMainWindow {
 public:
  // Creates the window and runs FormCreate, which makes the proxy through
  // `makeService` (an error there is shown, and the window still opens).
  // FormShow runs once, right after the window is first shown.
  ExpressionsWindow(ServiceFactory makeService, IDialogs* dialogs = nullptr);
  ~ExpressionsWindow() override;

  TfrmExp& Form() { return *form_; }

  // Enables "File" > "Connection...": `settings` are the ones in force (the
  // proxy's), `path` the settings file that the dialog's "OK" writes, and
  // `signIn` answers the sign-ins of the proxies made from then on.
  void UseConnection(ConnectionSettings settings, std::string path, std::shared_ptr<TSignIn> signIn);
  // The dialog's "OK": saves `chosen` (an error there is shown) and switches
  // the window to that service.
  void SwitchTo(const ConnectionSettings& chosen);

 protected:
  void showEvent(QShowEvent* event) override;
  // The expression column takes what the window gains beyond its designed width.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildEditArea(QGroupBox* box);
  void BuildButtonBar(QFrame* panel);
  void BuildGrid();
  // The "Search" field above the grid; Ctrl+F focuses it, Escape empties it.
  QWidget* BuildSearchBar(QWidget* parent);
  void BuildMenu();
  // "File" > "Connection...".
  void EditConnection();
  // Wraps a proxy factory so that the status bar names the proxy's endpoint.
  ServiceFactory Noted(ServiceFactory makeService);
  // "View" > "Pairs": switches the grid's view, with its column widths and
  // clickable headings, and remembers the choice for the next start.
  void ShowPairs(bool on);
  void SetTabOrder();
  // Shortcuts of the buttons, Enter and Escape for Save and Cancel, Ctrl+F
  // and Escape for the search field.
  void BindKeys();
  // The status bar: the service's address and the number of rows shown.
  void BuildStatusBar();
  QPushButton* AddButton(QFrame* panel, const char* name, int left, const char* caption);

  std::unique_ptr<QtDialogs> ownDialogs_;
  std::vector<std::unique_ptr<IControl>> labels_;
  std::vector<std::unique_ptr<IButton>> buttons_;
  std::unique_ptr<QtEdit> edtId_, edtExpression_, edtSearch_, edtEnglish_;
  std::unique_ptr<QtDropDownList> cbxGroup_, cbxLanguage_;
  std::unique_ptr<QtStringGrid> sgExpressions_;
  std::unique_ptr<QtMenuItem> exit1_, editGroups1_;
  ConnectionSettings connection_;
  std::string connectionPath_;
  std::shared_ptr<TSignIn> signIn_;
  std::unique_ptr<QtTimer> chgTimer_;
  std::unique_ptr<QtGroupBox> gbExpEdit_;
  std::unique_ptr<QtWindow> window_;
  std::unique_ptr<QtText> stRows_;
  QString address_;  // the proxy's endpoint, without user information
  TfrmExpControls controls_;
  std::unique_ptr<TfrmExp> form_;
  bool shown_ = false;
};

}  // namespace glossix::client::qt
