// TGlossixService: the dictionary's eight operations over Firebird. The
// endpoint makes one object per call; each operation opens its own
// connection, runs its statements in one transaction, logs its steps and
// closes the connection (TServiceCall). In a worker with a persistent
// connection, the operation uses that connection's attachment instead and
// brings only its statement and its transaction (TFbServiceConnection).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "contract/GlossixServiceIntf.h"
#include "contract/Rtti.h"
#include "server/service/FbServiceConnection.h"
#include "server/service/ServiceCall.h"
#include "server/service/ServiceContext.h"
#include "server/service/ServiceSettings.h"

namespace glossix::service {

class TPersistentConnection;
struct IdSource;

class TGlossixService : public TInvokableClass, public server::IGlossixService {
 public:
  // Calls over the context's persistent connection when it has one, else a
  // connection per call with the context's settings.
  explicit TGlossixService(const ServiceContext& context);
  // A connection per call with `settings`.
  explicit TGlossixService(ServiceSettings settings);
  // Calls over `connection`, which must outlive the object: each operation
  // runs in a transaction of its own, committed at its end. A connection
  // found lost is attached anew once in the same call (see TServiceCall).
  explicit TGlossixService(TPersistentConnection& connection);
  ~TGlossixService() override;

  void Invoke(const InterfaceInfo& intf, int methodIndex, TInvContext& ctx) override;

  // Each operation answers an empty result (no object, an empty or shortened
  // array, false) when a statement fails, and logs the error. Errors while
  // opening or closing the connection or writing the log leave the operation.
  // The new group takes the group generator's next value, or, when a group
  // is stored under it, the first number past the stored groups.
  server::TGroupPtr addGroup(const std::u16string& name) override;
  // Renames group `id`; the group when a row changed, no object otherwise.
  server::TGroupPtr modifyGroup(int32_t id, const std::u16string& name) override;
  // A negative `id` takes the expression generator's next value, or, when
  // rows in any language are stored under it, the first number past them.
  // A given `id` is used as it is and moves no generator.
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
  using Changes = TServiceCall::Changes;
  // Refuses the call, before any database work, when the settings' Editors
  // (for an operation that writes) or Readers do not admit the caller: logs
  // the refusal and raises ECallRefused.
  void Admit(const std::string& operation, const CallerIdentity& caller);
  // Logs "new query: " and the statement text.
  void LogQuery();
  // Opens a statement that answers one number (a generator's value), with
  // `id` bound to :ID when given, and answers it.
  int32_t NextValue(const char* statement, std::optional<int32_t> id = std::nullopt);
  // Whether the statement, with `id` bound to :ID, answers a row.
  bool Stored(const char* statement, int32_t id);
  // The generator's next value that no stored row has (see IdSource).
  int32_t FreeId(const IdSource& source);

  ServiceSettings FSettings;
  TFbServiceConnection FConnection;  // the call's statement and transaction
  TServiceCall FCall;                // each operation's frame (see TServiceCall::Run)
};

}  // namespace glossix::service
