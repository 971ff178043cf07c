// TFbDatabase: the connection object of one call. Creating it loads the
// client library (once per process); Connect attaches with the user, the
// password and the character set UTF8; the attachment handle is owned here
// and released (detached) without throwing when the object goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/service/FbClient.h"
#include "server/service/FbHandles.h"

namespace glossix::service {

class TFbStatementCache;
class TFbTransaction;
struct TFbPrepared;

class TFbDatabase {
 public:
  // Loads `clientLibrary` on the process's first connection (FbClient).
  explicit TFbDatabase(const std::string& clientLibrary);
  ~TFbDatabase();

  void SetDatabaseName(std::string name) { databaseName_ = std::move(name); }
  void SetCredentials(std::string userName, std::string password);
  // The transaction that statements run in when they name none.
  void SetDefaultTransaction(TFbTransaction* transaction) { defaultTransaction_ = transaction; }
  TFbTransaction* DefaultTransaction() const { return defaultTransaction_; }

  // Attaches. Fails with "Database name is missing" when the name is empty,
  // with the database's message when the attach fails (no handle remains).
  // Then reads the database's SQL dialect: statements use 3, or the
  // database's own dialect when that is lower. Starts no transaction.
  void Connect();
  bool Connected() const { return static_cast<bool>(attachment_); }
  // Detaches, dropping the kept statements first; a failure raises the database's message.
  void Disconnect();
  // One question to the server about the attachment: raises the database's
  // message when the attachment is gone. Changes nothing.
  void CheckAttachment();

  // Keeps prepared statements for later statements of the same text (up to
  // `limit`), for a connection that serves many calls; off by default.
  void KeepPreparedStatements(size_t limit);
  // The kept statements, or nullptr when statements are not kept.
  TFbStatementCache* StatementCache() { return statements_.get(); }
  // Gives a statement prepared from `text` back: kept for a later statement
  // of the same text when statements are kept, dropped otherwise.
  void GiveBack(const std::string& text, std::unique_ptr<TFbPrepared> statement) noexcept;
  // Drops a statement of this attachment. When the library refuses (the
  // server is gone), the statement stays here until the attachment is
  // released: the library still knows its handle and clears it then.
  void Drop(std::unique_ptr<TFbPrepared> statement) noexcept;

  unsigned short SqlDialect() const { return sqlDialect_; }
  const FbClientApi& Api() const { return *api_; }
  isc_db_handle* Handle() { return attachment_.Address(); }

 private:
  void DropKeptStatements() noexcept;

  const FbClientApi* api_;
  std::string databaseName_;
  std::string userName_;
  std::string password_;
  TFbTransaction* defaultTransaction_ = nullptr;
  // Declared before the attachment, so they go after it (see Drop).
  std::vector<std::unique_ptr<TFbPrepared>> undropped_;
  AttachmentHandle attachment_;
  unsigned short sqlDialect_ = 3;
  // Declared after the attachment: its statements are dropped before it goes.
  std::unique_ptr<TFbStatementCache> statements_;
};

}  // namespace glossix::service
