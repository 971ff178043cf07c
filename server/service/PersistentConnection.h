// TPersistentConnection: the database attachment that a FastCGI worker keeps
// from one call to the next (ConnectionMode PersistentConnection). It owns
// the attachment and writes the connection's log entries when it attaches and
// detaches; each call brings its own statement, and a call that changes rows
// its own transaction. Calls that only read share one read-only transaction
// kept with the attachment. The worker owns it and hands it to the service's
// calls; used by one thread.
#pragma once

#include <memory>

#include "server/service/ServiceSettings.h"

namespace glossix::service {

class TFbDatabase;
class TFbTransaction;

class TPersistentConnection {
 public:
  explicit TPersistentConnection(ServiceSettings settings);
  // Releases an attachment that is still there, without logging.
  ~TPersistentConnection();
  TPersistentConnection(const TPersistentConnection&) = delete;
  TPersistentConnection& operator=(const TPersistentConnection&) = delete;

  const ServiceSettings& Settings() const { return settings_; }
  bool Attached() const;

  // The attached database. When there is none: logs "create connection...",
  // attaches and logs "connected."; when that fails, logs "close
  // connection..." and "disconnected." and raises the attach error (the
  // settings problem, a missing library, the database's message). A failing
  // log write raises its error.
  TFbDatabase& Attach();
  // When attached: logs "close connection...", detaches and logs
  // "disconnected.". A detach that fails (the connection is gone already)
  // still releases the handle and is not reported; a failing log write is.
  void Detach();

  // The read-only, read committed transaction that reading calls share over
  // the attachment (attached first); started by the first statement that
  // runs in it and kept open from call to call: each statement sees every
  // row committed before it runs, and the transaction writes nothing. It
  // goes when the attachment goes.
  TFbTransaction& ReadTransaction();

  // Appends one entry to the operation log of these settings.
  void WriteLog(const std::string& message) const;

 private:
  ServiceSettings settings_;
  std::unique_ptr<TFbDatabase> database_;
  // Declared after the attachment: it goes first.
  std::unique_ptr<TFbTransaction> readTransaction_;
};

// Detaches `connection` (logging as Detach) at the worker's end. Never
// raises: a log that cannot be written leaves the attachment released all
// the same.
void EndPersistentConnection(TPersistentConnection& connection) noexcept;

}  // namespace glossix::service
