#include "server/service/FbServiceConnection.h"

#include "server/service/FbDatabase.h"
#include "server/service/FbQuery.h"
#include "server/service/FbTransaction.h"
#include "server/service/PersistentConnection.h"

namespace glossix::service {

TFbServiceConnection::TFbServiceConnection(const ServiceSettings& settings, TPersistentConnection* persistent)
    : settings_(settings), persistent_(persistent) {}

TFbServiceConnection::~TFbServiceConnection() = default;

bool TFbServiceConnection::Attached() const {
  if (persistent_) return persistent_->Attached();
  return database_ && database_->Connected();
}

void TFbServiceConnection::CreateCallObjects(TFbDatabase& database) {
  database_ = &database;
  query_ = std::make_unique<TFbQuery>(database);
  transaction_ = std::make_unique<TFbTransaction>(database);
  database_->SetDefaultTransaction(transaction_.get());
  query_->SetTransaction(transaction_.get());
}

void TFbServiceConnection::Attach() {
  if (persistent_) {
    CreateCallObjects(persistent_->Attach());
    return;
  }
  ExportFirebirdEnvironment(settings_);
  ownDatabase_ = std::make_unique<TFbDatabase>(settings_.clientLibrary);
  CreateCallObjects(*ownDatabase_);
  database_->SetDatabaseName(settings_.databaseName);
  database_->SetCredentials(settings_.userName, settings_.password);
  database_->Connect();
}

void TFbServiceConnection::Detach() {
  if (persistent_) {
    persistent_->Detach();
  } else if (database_) {
    database_->Disconnect();
  }
}

void TFbServiceConnection::StartTransaction() { transaction_->StartIfNeeded(); }

bool TFbServiceConnection::InTransaction() const { return transaction_ && transaction_->Active(); }

void TFbServiceConnection::Commit() { transaction_->Commit(); }

void TFbServiceConnection::Rollback() noexcept {
  if (transaction_) transaction_->Rollback();
}

void TFbServiceConnection::CloseStatement() noexcept {
  if (query_) query_->Close();
}

void TFbServiceConnection::ReleaseStatement() noexcept {
  if (query_) query_->Unprepare();
}

void TFbServiceConnection::EndCall() noexcept {
  if (persistent_) {
    // The attachment stays for the next call: the statement goes back to
    // its kept statements, and nothing of this call stays linked to it.
    if (query_) query_->Unprepare();
    if (database_) database_->SetDefaultTransaction(nullptr);
  }
  transaction_.reset();
  query_.reset();
  database_ = nullptr;
  ownDatabase_.reset();
}

}  // namespace glossix::service
