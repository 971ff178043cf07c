/*
 * Runs one transaction's start and commit through the client API. Active() is just whether the
 * owned handle is set, so each path that ends the transaction clears it, and a failed commit
 * leaves it set.
 */
#include "server/service/FbTransaction.h"

#include "server/service/FbDatabase.h"
#include "server/service/FbError.h"

namespace glossix::service {

namespace {

// Waits on a lock as the read-write default does; a read-only transaction
// takes none of its own.
constexpr unsigned char kReadOnlyParameters[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                                 isc_tpb_rec_version, isc_tpb_wait};

}  // namespace

TFbTransaction::TFbTransaction(TFbDatabase& database, Access access)
    : database_(&database), access_(access), handle_(database.Api()) {}

void TFbTransaction::StartIfNeeded() {
  if (Active()) return;
  const FbClientApi& api = database_->Api();
  // A zero length and a null block start a read-write transaction with the server's defaults; only
  // the read-only case passes its own parameters.
  TransactionElement element{database_->Handle(), 0, nullptr};
  if (access_ == Access::kReadOnly) {
    element.tpbLength = sizeof kReadOnlyParameters;
    element.tpb = kReadOnlyParameters;
  }
  ISC_STATUS_ARRAY status;
  api.start_multiple(status, handle_.Address(), 1, &element);
  // On an error status the handle is forgotten before CheckStatus raises, so the object does not
  // look active after a failed start.
  if (status[0] == 1 && status[1] != 0) handle_.Forget();
  CheckStatus(api, status);
}

void TFbTransaction::Commit() {
  if (!Active()) return;
  const FbClientApi& api = database_->Api();
  ISC_STATUS_ARRAY status;
  api.commit_transaction(status, handle_.Address());
  CheckStatus(api, status);
  handle_.Forget();
}

void TFbTransaction::Rollback() noexcept { handle_.Reset(); }

void TFbTransaction::EndForDisconnect() noexcept {
  try {
    Commit();
  } catch (...) {
    Rollback();
  }
}

}  // namespace glossix::service
