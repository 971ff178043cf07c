#include "server/service/FbServiceConnection.h"

#include "server/service/FbDatabase.h"
#include "server/service/FbQuery.h"
#include "server/service/FbTransaction.h"
#include "server/service/PersistentConnection.h"

namespace glossix::service {

TFbServiceConnection::TFbServiceConnection(const ServiceSettings& settings, TPersistentConnection* persistent)
    : FSettings(settings), FPersistent(persistent) {}

TFbServiceConnection::~TFbServiceConnection() = default;

bool TFbServiceConnection::Attached() const {
  if (FPersistent) return FPersistent->Attached();
  return FDatabase && FDatabase->Connected();
}

void TFbServiceConnection::CreateCallObjects(TFbDatabase& database) {
  FDatabase = &database;
  FQuery = std::make_unique<TFbQuery>(database);
  if (KeptTransaction()) {
    FTransaction = &FPersistent->ReadTransaction();
  } else {
    FOwnTransaction = std::make_unique<TFbTransaction>(
        database, FChangesRows ? TFbTransaction::Access::kReadWrite : TFbTransaction::Access::kReadOnly);
    FTransaction = FOwnTransaction.get();
  }
  FDatabase->SetDefaultTransaction(FTransaction);
  FQuery->SetTransaction(FTransaction);
}

void TFbServiceConnection::Attach() {
  if (FPersistent) {
    CreateCallObjects(FPersistent->Attach());
    return;
  }
  ExportFirebirdEnvironment(FSettings);
  FOwnDatabase = std::make_unique<TFbDatabase>(FSettings.clientLibrary);
  CreateCallObjects(*FOwnDatabase);
  FDatabase->SetDatabaseName(FSettings.databaseName);
  FDatabase->SetCredentials(FSettings.userName, FSettings.password);
  FDatabase->Connect();
}

void TFbServiceConnection::Detach() {
  if (FPersistent) {
    FPersistent->Detach();
  } else if (FDatabase) {
    FDatabase->Disconnect();
  }
}

void TFbServiceConnection::StartTransaction() {
  // The kept transaction went with its attachment if that is gone: asking
  // now finds it, as starting one would, before the call's first statement.
  if (KeptTransaction() && FTransaction->Active()) {
    FDatabase->CheckAttachment();
    return;
  }
  FTransaction->StartIfNeeded();
}

bool TFbServiceConnection::InTransaction() const { return FTransaction && FTransaction->Active(); }

void TFbServiceConnection::Commit() {
  // The kept transaction stays open for the next reading call.
  if (!KeptTransaction()) FTransaction->Commit();
}

void TFbServiceConnection::Rollback() noexcept {
  if (FTransaction) FTransaction->Rollback();
}

void TFbServiceConnection::CloseStatement() noexcept {
  if (FQuery) FQuery->Close();
}

void TFbServiceConnection::ReleaseStatement() noexcept {
  if (FQuery) FQuery->Unprepare();
}

void TFbServiceConnection::EndCall() noexcept {
  if (FPersistent) {
    // The attachment stays for the next call: the statement goes back to
    // its kept statements, and nothing of this call stays linked to it.
    if (FQuery) FQuery->Unprepare();
    if (FDatabase) FDatabase->SetDefaultTransaction(nullptr);
  }
  FTransaction = nullptr;
  FOwnTransaction.reset();
  FQuery.reset();
  FDatabase = nullptr;
  FOwnDatabase.reset();
}

}  // namespace glossix::service
