// "File" > "Connection...": a modal dialog with the service's endpoint, the
// user name and an extra CA file. "Test" calls getGroups through a proxy made
// from the fields and says in one line what happened; "OK" hands the fields
// back (the window saves them and switches to that service).
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "client/proxy/Credentials.h"
#include "client/settings/ConnectionSettings.h"

namespace glossix::client::qt {

class ConnectionDialog {
 public:
  // `current` fills the fields (its time limits are kept); `credentials`
  // answers a sign-in that "Test" meets. None when the user cancels.
  static std::optional<ConnectionSettings> Execute(const ConnectionSettings& current,
                                                   std::shared_ptr<ICredentials> credentials, QWidget* parent);
  // The line "Test" shows after a getGroups through `settings`.
  static QString TestLine(const ConnectionSettings& settings, std::shared_ptr<ICredentials> credentials);
};

}  // namespace glossix::client::qt
