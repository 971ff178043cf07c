#include "server/service/DatabaseStatus.h"

#include "server/service/FbDatabase.h"
#include "server/service/FbQuery.h"
#include "server/service/FbTransaction.h"
#include "server/service/PersistentConnection.h"

namespace glossix::service {
namespace {

constexpr const char* kTrivialQuery = "SELECT 1 FROM RDB$DATABASE";

// Runs the query in `transaction`; raises the database's message.
void RunTrivialQuery(TFbDatabase& database, TFbTransaction& transaction) {
  TFbQuery query(database);
  query.SetTransaction(&transaction);
  query.SetText({kTrivialQuery});
  query.Open();
  query.Close();
  // Back to the attachment's kept statements, when it keeps them.
  query.Unprepare();
}

// Over the worker's attachment, in its kept read-only transaction: the one
// the reading calls use, so nothing is started or ended for a status.
bool AnswersOverWorkerConnection(TPersistentConnection& connection) {
  try {
    TFbDatabase& database = connection.Attach();  // attached already: logs nothing
    RunTrivialQuery(database, connection.ReadTransaction());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool AnswersOverOwnAttachment(const ServiceSettings& settings) {
  try {
    ExportFirebirdEnvironment(settings);
    TFbDatabase database(settings.clientLibrary);
    database.SetDatabaseName(settings.databaseName);
    database.SetCredentials(settings.userName, settings.password);
    database.Connect();
    {
      TFbTransaction transaction(database, TFbTransaction::Access::kReadOnly);
      RunTrivialQuery(database, transaction);
      transaction.Rollback();
    }
    database.Disconnect();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string DatabaseProblem(const ServiceSettings& settings, TPersistentConnection* connection) noexcept {
  if (!settings.problem.empty()) return kSettingsUnusable;
  if (connection && connection->Attached() && AnswersOverWorkerConnection(*connection)) return "";
  return AnswersOverOwnAttachment(settings) ? "" : kDatabaseUnreachable;
}

}  // namespace glossix::service
