// Move-only owners of the client library's handles: an attachment, a
// transaction and a statement. An owner releases its handle when it is
// destroyed or reset, without throwing (detach, rollback, drop); the explicit
// calls that may fail (commit, detach) live in the classes that use them.
#pragma once

#include <utility>

#include "server/service/FbClient.h"

namespace glossix::service {

template <class Release>
class FbHandle {
 public:
  explicit FbHandle(const FbClientApi& api) : api_(&api) {}
  FbHandle(FbHandle&& other) noexcept : api_(other.api_), handle_(std::exchange(other.handle_, 0)) {}
  FbHandle& operator=(FbHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      api_ = other.api_;
      handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
  }
  FbHandle(const FbHandle&) = delete;
  FbHandle& operator=(const FbHandle&) = delete;
  ~FbHandle() { Reset(); }

  // Releases the handle and forgets it. Answers false when the library
  // refused to release it (it may still know the handle then).
  bool Reset() noexcept {
    if (handle_ == 0) return true;
    ISC_STATUS_ARRAY status;
    Release::Run(*api_, status, &handle_);
    handle_ = 0;
    return !(status[0] == 1 && status[1] != 0);
  }
  // Forgets the handle without releasing it (after a successful explicit release).
  void Forget() noexcept { handle_ = 0; }

  // The library may write through this address (it clears a statement's
  // handle when it drops the statement with its attachment), so the owner
  // must stay where it is while the library knows the handle.
  FB_API_HANDLE* Address() { return &handle_; }
  explicit operator bool() const { return handle_ != 0; }

 private:
  const FbClientApi* api_;
  FB_API_HANDLE handle_ = 0;
};

struct DetachAttachment {
  static void Run(const FbClientApi& api, ISC_STATUS* status, FB_API_HANDLE* h) {
    api.detach_database(status, h);
  }
};
struct RollbackTransaction {
  static void Run(const FbClientApi& api, ISC_STATUS* status, FB_API_HANDLE* h) {
    api.rollback_transaction(status, h);
  }
};
struct DropStatement {
  static void Run(const FbClientApi& api, ISC_STATUS* status, FB_API_HANDLE* h) {
    api.dsql_free_statement(status, h, DSQL_drop);
  }
};

using AttachmentHandle = FbHandle<DetachAttachment>;
using TransactionHandle = FbHandle<RollbackTransaction>;
using StatementHandle = FbHandle<DropStatement>;

}  // namespace glossix::service
