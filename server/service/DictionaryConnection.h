// IDictionaryConnection: the database connection as one call of the service
// uses it: the attachment, the call's transaction and the call's statement.
// TFbServiceConnection is the Firebird one; the call's frame (TServiceCall)
// decides from these steps when a lost attachment is attached anew.
#pragma once

namespace glossix::service {

class IDictionaryConnection {
 public:
  virtual ~IDictionaryConnection() = default;

  // True when the attachment outlives the call (a FastCGI worker's persistent
  // connection); false when each call attaches and detaches.
  virtual bool Persistent() const = 0;
  virtual bool Attached() const = 0;
  // Whether the calls from the next Attach on change rows. One that does not
  // runs in a read-only transaction; over a persistent connection, the one
  // the attachment keeps for reads, which Commit leaves open.
  virtual void SetChangesRows(bool changesRows) = 0;
  // Attaches when not attached and makes the call's statement and
  // transaction over the attachment. A persistent connection writes its own
  // log entries (see TPersistentConnection::Attach).
  virtual void Attach() = 0;
  // Detaches. A persistent connection writes its own log entries and does
  // not report a detach that fails (see TPersistentConnection::Detach).
  virtual void Detach() = 0;

  // Starts the call's transaction unless it is active (an active kept one is
  // asked whether its attachment is still there); the first word with the
  // database in a call over a persistent connection.
  virtual void StartTransaction() = 0;
  virtual bool InTransaction() const = 0;
  virtual void Commit() = 0;
  // Never raises: a transaction that went with its attachment is only let go.
  virtual void Rollback() noexcept = 0;

  // Closes the call's open cursor, if any.
  virtual void CloseStatement() noexcept = 0;
  // Gives the call's prepared statement back to the attachment: kept there
  // for a later call of the same text when the attachment keeps statements,
  // dropped otherwise.
  virtual void ReleaseStatement() noexcept = 0;
  // Lets the call's statement and transaction go (the statement given back
  // first); a connection per call lets its attachment object go too.
  virtual void EndCall() noexcept = 0;
};

}  // namespace glossix::service
