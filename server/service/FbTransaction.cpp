#include "server/service/FbTransaction.h"

#include "server/service/FbDatabase.h"
#include "server/service/FbError.h"

namespace glossix::service {

TFbTransaction::TFbTransaction(TFbDatabase& database)
    : database_(&database), handle_(database.Api()) {}

void TFbTransaction::StartIfNeeded() {
  if (Active()) return;
  const FbClientApi& api = database_->Api();
  TransactionElement element{database_->Handle(), 0, nullptr};
  ISC_STATUS_ARRAY status;
  api.start_multiple(status, handle_.Address(), 1, &element);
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
