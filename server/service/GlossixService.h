// TGlossixService: the dictionary's eight operations over Firebird. The
// endpoint makes one object per call; each operation opens its own
// connection (FDatabase, FQuery, FTransaction, owned here), runs its
// statements in one transaction, logs its steps and closes the connection.
// In a worker with a persistent connection, FDatabase is that connection's
// attachment instead, and an operation brings only its statement and its
// transaction.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "contract/GlossixServiceIntf.h"
#include "contract/Rtti.h"
#include "server/service/ServiceContext.h"
#include "server/service/ServiceSettings.h"

namespace glossix::service {

class TFbDatabase;
class TFbQuery;
class TFbTransaction;
class TPersistentConnection;

class TGlossixService : public TInvokableClass, public server::IGlossixService {
 public:
  // Calls over the context's persistent connection when it has one, else a
  // connection per call with the context's settings.
  explicit TGlossixService(const ServiceContext& context);
  // A connection per call with `settings`.
  explicit TGlossixService(ServiceSettings settings);
  // Calls over `connection`, which must outlive the object: each operation
  // runs in a transaction of its own, committed at its end. A connection
  // found lost is attached anew once in the same call (see InConnection).
  explicit TGlossixService(TPersistentConnection& connection);
  ~TGlossixService() override;

  void Invoke(const InterfaceInfo& intf, int methodIndex, TInvContext& ctx) override;

  // Each operation answers an empty result (no object, an empty or shortened
  // array, false) when a statement fails, and logs the error. Errors while
  // opening or closing the connection or writing the log leave the operation.
  server::TGroupPtr addGroup(const std::u16string& name) override;
  // Renames group `id`; the group when a row changed, no object otherwise.
  server::TGroupPtr modifyGroup(int32_t id, const std::u16string& name) override;
  // A negative `id` takes the next expression number.
  server::TExpressionPtr addExpression(int32_t id, const std::string& lang, int32_t gid,
                                       const std::u16string& expression) override;
  server::TExpressionPtr modifyExpression(int32_t id, const std::string& lang, int32_t gid,
                                          const std::u16string& expression) override;
  server::TArrayOfGroup getGroups() override;
  server::TExpressionPtr getWordById(int32_t id, const std::string& lang) override;
  // A negative `gid` stands for every group, an empty `lang` for every language.
  server::TArrayOfExpression getWordsByGroupId(int32_t gid, const std::string& lang) override;
  bool deleteWord(int32_t id, const std::string& lang) override;

 private:
  // Runs `body` between OpenConnection and CloseConnection; an error in the
  // body is logged and leaves the result as the body had built it. Over a
  // persistent connection, a body that finds the connection lost runs once
  // more after the connection is attached anew (its transaction went with
  // the old attachment, so nothing of the first run stays).
  enum class Changes { kNothing, kRows };
  // A call whose changes do not reach the database (its commit fails) ends
  // with the commit's error when it `Changes::kRows`; a read keeps its result.
  template <class Result, class Body>
  Result InConnection(Changes changes, Body body);

  void OpenConnection();
  // Ends the transaction (EndTransaction), detaches and logs. After a
  // successful commit a log entry that cannot be written goes to the web
  // server's error log instead of failing the call.
  void CloseConnection();
  // CloseConnection over the persistent connection, which stays attached.
  void ClosePersistentCall();
  // Commits an active transaction and sets `committed`. A failed commit is
  // logged (its message, then "rolled back.") and rolled back; answers its
  // error when the call changes rows, nullptr otherwise.
  std::exception_ptr EndTransaction(bool& committed);
  void WriteLogAfterCommit(const std::string& message) noexcept;
  // OpenConnection over the persistent connection: takes its attachment and
  // starts the call's transaction there, attaching anew once when the
  // attachment turns out to be lost.
  void OpenPersistentConnection();
  // Makes the statement and the transaction of a call over `database`.
  void CreateCallObjects(TFbDatabase& database);
  void WriteLog(const std::string& message);
  void LogException(const std::exception& error);
  // Logs "new query: " and the statement text.
  void LogQuery();
  // Opens a generator statement and answers its first column.
  int32_t NextValue(const char* statement);

  ServiceSettings settings_;
  TPersistentConnection* persistent_ = nullptr;
  std::unique_ptr<TFbDatabase> ownDatabase_;  // a connection per call
  TFbDatabase* FDatabase = nullptr;            // this call's: its own or the persistent one
  bool attachedAnew_ = false;  // the persistent connection was attached anew in this call
  bool changesRows_ = false;   // this call changes rows (see InConnection)
  std::unique_ptr<TFbQuery> FQuery;
  std::unique_ptr<TFbTransaction> FTransaction;
};

}  // namespace glossix::service
