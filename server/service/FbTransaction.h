// TFbTransaction: the one transaction of a call's connection. It is started
// by the first statement that runs (read-write with the database's default
// parameters, or read-only read committed) and ended when the connection
// closes. The handle is owned here; an active transaction that is never
// ended is rolled back when the object goes.
#pragma once

#include "server/service/FbHandles.h"

namespace glossix::service {

class TFbDatabase;

class TFbTransaction {
 public:
  // kReadOnly: read-only, read committed (each statement sees every row
  // committed before it runs); it writes nothing to the database.
  enum class Access { kReadWrite, kReadOnly };

  explicit TFbTransaction(TFbDatabase& database, Access access = Access::kReadWrite);

  bool Active() const { return static_cast<bool>(handle_); }
  // Starts the transaction on the database when it is not active: read-write
  // with no transaction parameter block, or read-only read committed. Raises
  // the database's message on failure.
  void StartIfNeeded();
  // Commits; raises the database's message on failure (the transaction stays active).
  void Commit();
  // Rolls back, ignoring a failure.
  void Rollback() noexcept;
  // The rule at disconnect: commit an active transaction; when the commit
  // fails, roll back. Neither failure is reported.
  void EndForDisconnect() noexcept;

  isc_tr_handle* Handle() { return handle_.Address(); }

 private:
  TFbDatabase* database_;
  Access access_;
  TransactionHandle handle_;
};

}  // namespace glossix::service
