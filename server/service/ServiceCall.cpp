#include "server/service/ServiceCall.h"

#include <chrono>

#include "contract/Errors.h"
#include "server/service/CallerEntry.h"
#include "server/service/OperationLog.h"
#include "server/service/ServerErrorLog.h"

namespace glossix::service {

TServiceCall::TServiceCall(const ServiceSettings& settings, IDictionaryConnection& connection)
    : settings_(settings), connection_(connection) {}

void TServiceCall::WriteLog(const std::string& message) {
  AppendLogEntry(settings_.logFile, message, std::chrono::seconds(settings_.logLockTimeout));
}

void TServiceCall::LogCaller() {
  if (caller_.user.empty()) return;
  try {
    WriteLog(CallerLine(caller_, std::chrono::system_clock::now()));
  } catch (const std::exception&) {
    // Settings that could not be used fail the call in Open, with their own reason.
    if (settings_.problem.empty()) throw;
  }
}

void TServiceCall::Open() {
  if (!settings_.problem.empty()) {
    // Settings that could not be used may not say where the log belongs: a
    // log that cannot be written must not hide why the call fails.
    try {
      WriteLog("create connection...");
      if (!settings_.logFileFromEnvironment) WriteLog(settings_.problem);
    } catch (const std::exception&) {
    }
    throw Exception(settings_.problem);
  }
  if (connection_.Persistent()) {
    OpenPersistent();
    return;
  }
  WriteLog("create connection...");
  connection_.Attach();
  WriteLog("connected.");
}

void TServiceCall::OpenPersistent() {
  const bool wasAttached = connection_.Attached();
  connection_.Attach();
  // Starting the transaction is the first word with the database in this
  // call: an attachment that went away while the worker waited shows here.
  try {
    connection_.StartTransaction();
    return;
  } catch (const EDatabaseError& error) {
    // Any other failure is the first statement's to meet and report.
    if (!error.ConnectionLost() || !wasAttached) return;
  }
  attachedAnew_ = true;
  connection_.EndCall();
  connection_.Detach();
  connection_.Attach();
}

void TServiceCall::Close() {
  if (connection_.Persistent()) {
    ClosePersistent();
    return;
  }
  WriteLog("close connection...");
  bool committed = false;
  std::exception_ptr commitError;
  try {
    connection_.CloseStatement();
    if (connection_.Attached()) {
      commitError = EndTransaction(committed);
      connection_.ReleaseStatement();
      connection_.Detach();
    }
  } catch (...) {
    connection_.EndCall();
    throw;
  }
  connection_.EndCall();
  if (committed) {
    WriteLogAfterCommit("disconnected.");
  } else {
    WriteLog("disconnected.");
  }
  if (commitError) std::rethrow_exception(commitError);
}

void TServiceCall::ClosePersistent() {
  // The attachment stays for the next call: this call's transaction ends
  // here and its statement goes back to the connection's kept statements.
  struct Release {
    IDictionaryConnection& connection;
    ~Release() { connection.EndCall(); }
  } release{connection_};
  connection_.CloseStatement();
  bool committed = false;
  if (std::exception_ptr commitError = EndTransaction(committed)) std::rethrow_exception(commitError);
}

std::exception_ptr TServiceCall::EndTransaction(bool& committed) {
  if (!connection_.InTransaction()) return nullptr;
  try {
    connection_.Commit();
    committed = true;
    return nullptr;
  } catch (const std::exception& error) {
    connection_.Rollback();
    LogException(error);
    WriteLog("rolled back.");
    // A read lost nothing and keeps its result; a change that was not
    // stored must not be answered as if it were.
    return changesRows_ ? std::current_exception() : nullptr;
  }
}

void TServiceCall::WriteLogAfterCommit(const std::string& message) noexcept {
  try {
    WriteLog(message);
  } catch (const std::exception& error) {
    // The call's changes are stored: a fault now would make a caller who
    // tries again store them twice. The web server's error log gets it.
    ReportToErrorLog(std::string(error.what()) + " (log entry \"" + message + "\" not written)");
  }
}

}  // namespace glossix::service
