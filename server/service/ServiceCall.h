// TServiceCall: the frame of one call of the service over an
// IDictionaryConnection: opens the connection, runs the operation's body in
// one transaction, ends the transaction, closes the connection and logs each
// step. Over a persistent connection, an attachment found lost is attached
// anew once within the call.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "contract/AccessRule.h"
#include "server/service/DictionaryConnection.h"
#include "server/service/FbError.h"
#include "server/service/ServiceSettings.h"

namespace glossix::service {

class TServiceCall {
 public:
  // Both must outlive the object.
  TServiceCall(const ServiceSettings& settings, IDictionaryConnection& connection);

  // A call whose changes do not reach the database (its commit fails) ends
  // with the commit's error when it `Changes::kRows`; a read keeps its result.
  enum class Changes { kNothing, kRows };

  // Runs `body(result)` between opening and closing the connection; an error
  // in the body is logged and leaves the result as the body had built it.
  // Over a persistent connection, a body that finds the connection lost runs
  // once more after the connection is attached anew (its transaction went
  // with the old attachment, so nothing of the first run stays). Errors while
  // opening or closing the connection or writing the log leave the call.
  template <class Result, class Body>
  Result Run(Changes changes, Body body);

  // Appends one entry to the operation log of the settings.
  void WriteLog(const std::string& message);

  // The caller of the calls that follow; with a user, each call's entries
  // start with a line naming the time, the user and the client's address.
  void SetCaller(CallerIdentity caller) { caller_ = std::move(caller); }

 private:
  void Open();
  // Open over the persistent connection: takes its attachment and starts the
  // call's transaction there, attaching anew once when the attachment turns
  // out to be lost.
  void OpenPersistent();
  // Ends the transaction (EndTransaction), detaches and logs. After a
  // successful commit a log entry that cannot be written goes to the web
  // server's error log instead of failing the call.
  void Close();
  // Close over the persistent connection, which stays attached.
  void ClosePersistent();
  // Commits an active transaction and sets `committed`. A failed commit is
  // logged (its message, then "rolled back.") and rolled back; answers its
  // error when the call changes rows, nullptr otherwise.
  std::exception_ptr EndTransaction(bool& committed);
  void WriteLogAfterCommit(const std::string& message) noexcept;
  void LogException(const std::exception& error) { WriteLog(error.what()); }
  // The caller line, when a user is known.
  void LogCaller();

  const ServiceSettings& settings_;
  IDictionaryConnection& connection_;
  bool attachedAnew_ = false;  // the persistent connection was attached anew in this call
  bool changesRows_ = false;   // this call changes rows
  CallerIdentity caller_;
};

template <class Result, class Body>
Result TServiceCall::Run(Changes changes, Body body) {
  changesRows_ = changes == Changes::kRows;
  connection_.SetChangesRows(changesRows_);
  attachedAnew_ = false;
  LogCaller();
  for (;;) {
    Result result{};
    bool runAgain = false;
    try {
      Open();
      try {
        body(result);
      } catch (const EDatabaseError& error) {
        LogException(error);
        runAgain = connection_.Persistent() && error.ConnectionLost() && !attachedAnew_;
      } catch (const std::exception& error) {
        LogException(error);
      }
      if (runAgain) {
        attachedAnew_ = true;
        // The transaction went with the attachment: nothing to commit.
        connection_.Rollback();
        Close();
        connection_.Detach();
        continue;
      }
    } catch (...) {
      // Closing releases what opening created; the first error is the one that leaves.
      try {
        Close();
      } catch (...) {
      }
      throw;
    }
    Close();
    return result;
  }
}

}  // namespace glossix::service
