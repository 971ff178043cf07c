#include "server/service/PersistentConnection.h"

#include <chrono>

#include "contract/Errors.h"
#include "server/service/FbDatabase.h"
#include "server/service/FbTransaction.h"
#include "server/service/OperationLog.h"

namespace glossix::service {
namespace {

// More than the service's distinct statement texts (a dozen).
constexpr size_t kKeptStatements = 32;

}  // namespace

TPersistentConnection::TPersistentConnection(ServiceSettings settings) : settings_(std::move(settings)) {}

TPersistentConnection::~TPersistentConnection() = default;

bool TPersistentConnection::Attached() const { return database_ && database_->Connected(); }

void TPersistentConnection::WriteLog(const std::string& message) const {
  AppendLogEntry(settings_.logFile, message, std::chrono::seconds(settings_.logLockTimeout));
}

TFbDatabase& TPersistentConnection::Attach() {
  if (Attached()) return *database_;
  readTransaction_.reset();
  database_.reset();
  WriteLog("create connection...");
  try {
    if (!settings_.problem.empty()) throw Exception(settings_.problem);
    ExportFirebirdEnvironment(settings_);
    auto database = std::make_unique<TFbDatabase>(settings_.clientLibrary);
    database->SetDatabaseName(settings_.databaseName);
    database->SetCredentials(settings_.userName, settings_.password);
    database->Connect();
    // Each call brings its own statement object; the prepared statements
    // stay with the connection, so a statement text is prepared once.
    database->KeepPreparedStatements(kKeptStatements);
    database_ = std::move(database);
  } catch (...) {
    // As a call whose own connection fails to open: the close entries follow,
    // and the attach error is the one that leaves.
    WriteLog("close connection...");
    WriteLog("disconnected.");
    throw;
  }
  WriteLog("connected.");
  return *database_;
}

TFbTransaction& TPersistentConnection::ReadTransaction() {
  if (!readTransaction_) {
    readTransaction_ = std::make_unique<TFbTransaction>(*database_, TFbTransaction::Access::kReadOnly);
  }
  return *readTransaction_;
}

void TPersistentConnection::Detach() {
  // Rolling back a read-only transaction loses nothing; over a lost
  // attachment it only lets the handle go.
  readTransaction_.reset();
  // Taken out first: whatever fails below, the attachment is released.
  std::unique_ptr<TFbDatabase> database = std::move(database_);
  if (!database) return;
  WriteLog("close connection...");
  try {
    database->Disconnect();
  } catch (const std::exception&) {
    // The attachment is lost already; its handle goes with the object.
  }
  database.reset();
  WriteLog("disconnected.");
}

void EndPersistentConnection(TPersistentConnection& connection) noexcept {
  try {
    connection.Detach();
  } catch (...) {
    // The log cannot be written; the attachment is released all the same.
  }
}

}  // namespace glossix::service
