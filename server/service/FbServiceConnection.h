// TFbServiceConnection: the Firebird connection of one call of the service,
// holding the call's FDatabase, FQuery and FTransaction.
// It makes the call's statement (Query) and transaction over an attachment
// of its own, made and released within the call, or over the FastCGI
// worker's persistent connection, which stays attached after the call.
#pragma once

#include <memory>

#include "server/service/DictionaryConnection.h"
#include "server/service/ServiceSettings.h"

namespace glossix::service {

class TFbDatabase;
class TFbQuery;
class TFbTransaction;
class TPersistentConnection;

class TFbServiceConnection : public IDictionaryConnection {
 public:
  // Over `persistent` when it is given, else attaching with `settings`; both
  // must outlive the object.
  TFbServiceConnection(const ServiceSettings& settings, TPersistentConnection* persistent);
  ~TFbServiceConnection() override;
  TFbServiceConnection(const TFbServiceConnection&) = delete;
  TFbServiceConnection& operator=(const TFbServiceConnection&) = delete;

  bool Persistent() const override { return FPersistent != nullptr; }
  bool Attached() const override;
  void SetChangesRows(bool changesRows) override { FChangesRows = changesRows; }
  void Attach() override;
  void Detach() override;
  void StartTransaction() override;
  bool InTransaction() const override;
  void Commit() override;
  void Rollback() noexcept override;
  void CloseStatement() noexcept override;
  void ReleaseStatement() noexcept override;
  void EndCall() noexcept override;

  // The call's statement; there is one between Attach and EndCall.
  TFbQuery& Query() { return *FQuery; }

 private:
  void CreateCallObjects(TFbDatabase& database);
  // The call runs in the persistent connection's kept read transaction.
  bool KeptTransaction() const { return FPersistent && !FChangesRows; }

  const ServiceSettings& FSettings;
  TPersistentConnection* FPersistent;
  bool FChangesRows = true;
  // The members go in the order transaction, statement, connection.
  std::unique_ptr<TFbDatabase> FOwnDatabase;  // a connection per call
  TFbDatabase* FDatabase = nullptr;            // this call's: its own or the persistent one
  std::unique_ptr<TFbQuery> FQuery;
  std::unique_ptr<TFbTransaction> FOwnTransaction;  // unless the kept one is used
  TFbTransaction* FTransaction = nullptr;             // this call's: its own or the kept one
};

}  // namespace glossix::service
