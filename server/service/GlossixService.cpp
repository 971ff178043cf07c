/*
 * Implements each dictionary operation as a body run inside FCall.Run, which is told whether the
 * operation changes rows. The body works only through FConnection.Query(): it sets the text, binds
 * parameters by name, logs the text, then executes or opens and reads. Invoke checks the method
 * index, admits the caller by the settings' reader and editor lists, records the caller on FCall
 * and dispatches by method name. New group and expression numbers come from generators through
 * FreeId, which skips numbers that stored rows already use.
 */
#include "server/service/GlossixService.h"

#include <optional>

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/GlossixOperations.h"
#include "server/service/CallerEntry.h"
#include "server/service/OperationLog.h"
#include "server/service/ServerErrorLog.h"
#include "server/service/FbQuery.h"
#include "server/service/PersistentConnection.h"

namespace glossix::service {

using server::TExpression;
using server::TExpressionPtr;
using server::TGroup;
using server::TGroupPtr;

// Where the new numbers of one kind come from and where they are stored.
struct IdSource {
  // Read through NextValue with nothing bound; FreeId keeps this value unless `stored` finds a row
  // with it.
  const char* next;     // draws the generator's next value
  const char* stored;   // a row when the number :ID is stored (in any language)
  // Moves the generator, which drew the stored number :ID, past the largest
  // stored number in one step and answers its value.
  const char* past;
};

namespace {

// For `past`, the increment is MAX(id) - :ID + 1 counted from :ID, which puts the generator one
// past the largest id: drawn 40 with largest 57 gives an increment of 18 and answers 58. It runs
// only after `stored` found a row, so the table then holds one and MAX(id) has a value.
constexpr IdSource kGroupIds{
    "SELECT GEN_ID( gen_groups_id, 1 ) FROM RDB$DATABASE;",
    "select first 1 id from groups where id=:ID",
    "SELECT GEN_ID( gen_groups_id, (SELECT MAX(id) FROM groups) - CAST(:ID AS BIGINT) + 1 ) FROM RDB$DATABASE;",
};
constexpr IdSource kExpressionIds{
    "SELECT GEN_ID( gen_expressions_id, 1 ) FROM RDB$DATABASE;",
    "select first 1 id from expressions where id=:ID",
    "SELECT GEN_ID( gen_expressions_id, (SELECT MAX(id) FROM expressions) - CAST(:ID AS BIGINT) + 1 ) "
    "FROM RDB$DATABASE;",
};

// How often one call moves a generator past stored numbers: once unless
// other calls store numbers ahead of it meanwhile. A number still stored
// after these is used, and its insert fails on the key.
constexpr int kAdvances = 8;

// Builds the shared result objects; the reading operations create them with zero and empty values
// and fill the fields from the row afterwards.
TExpressionPtr MakeExpression(int32_t id, int32_t gid, std::string lang, std::string value) {
  auto expression = std::make_shared<TExpression>();
  expression->id = id;
  expression->gid = gid;
  expression->lang = std::move(lang);
  expression->value = std::move(value);
  return expression;
}

TGroupPtr MakeGroup(int32_t id, std::string name) {
  auto group = std::make_shared<TGroup>();
  group->id = id;
  group->group = std::move(name);
  return group;
}

}  // namespace

// FSettings is declared before FConnection and FCall, so it is initialised first; FConnection
// keeps a reference to it, and with a persistent connection it is a copy of that connection's
// settings rather than the context's.
TGlossixService::TGlossixService(const ServiceContext& context)
    : FSettings(context.connection ? context.connection->Settings() : context.settings),
      FConnection(FSettings, context.connection),
      FCall(FSettings, FConnection) {}

TGlossixService::TGlossixService(ServiceSettings settings)
    : FSettings(std::move(settings)), FConnection(FSettings, nullptr), FCall(FSettings, FConnection) {}

TGlossixService::TGlossixService(TPersistentConnection& connection)
    : FSettings(connection.Settings()), FConnection(FSettings, &connection), FCall(FSettings, FConnection) {}

TGlossixService::~TGlossixService() = default;

void TGlossixService::Invoke(const InterfaceInfo& intf, int methodIndex, TInvContext& ctx) {
  // An index outside the interface's method list returns without running or refusing anything.
  if (methodIndex < 0 || static_cast<size_t>(methodIndex) >= intf.methods.size()) return;
  const std::string& name = intf.methods[methodIndex].name;
  // Admit raises on refusal, so a refused call never records its caller or reaches the database.
  Admit(name, ctx.Caller());
  FCall.SetCaller(ctx.Caller());
  server::InvokeGlossixService(*this, name, ctx);
}

void TGlossixService::Admit(const std::string& operation, const CallerIdentity& caller) {
  const GlossixOperation* op = FindGlossixOperation(operation);
  // An operation name that is not in the operation table is not checked here and passes.
  if (!op) return;
  const std::string& allowed = op->access == OperationAccess::Write ? FSettings.editors : FSettings.readers;
  const AccessVerdict verdict = DecideAccess(allowed, caller.user);
  if (verdict == AccessVerdict::kAllowed) return;
  // The refusal is logged before it is raised; the wait for the log is bounded by the settings'
  // lock timeout in seconds.
  const std::string entry = RefusalLine(operation, caller, std::chrono::system_clock::now());
  try {
    AppendLogEntry(FSettings.logFile, entry, std::chrono::seconds(FSettings.logLockTimeout));
  } catch (const std::exception& error) {
    // The refusal stands; the web server's error log keeps the record.
    ReportToErrorLog(std::string(error.what()) + " (log entry \"" + entry + "\" not written)");
  }
  // Only kSignInNeeded raises with the flag true; every other refusing verdict raises with false
  // and names the user.
  if (verdict == AccessVerdict::kSignInNeeded)
    throw ECallRefused("Sign in to call " + operation, true, FSettings.realm);
  throw ECallRefused("User \"" + caller.user + "\" may not call " + operation, false, FSettings.realm);
}

void TGlossixService::LogQuery() { FCall.WriteLog("new query: " + FConnection.Query().Text()); }

int32_t TGlossixService::NextValue(const char* statement, std::optional<int32_t> id) {
  FConnection.Query().SetText({statement});
  // Without `id` nothing is bound, as the `next` statements have no :ID.
  if (id) FConnection.Query().ParamByName("ID").SetInteger(*id);
  FConnection.Query().Open();
  // Only the first column of the first row is read.
  int32_t value = FConnection.Query().FirstField().AsInteger();
  FConnection.Query().Close();
  return value;
}

bool TGlossixService::Stored(const char* statement, int32_t id) {
  FConnection.Query().SetText({statement});
  FConnection.Query().ParamByName("ID").SetInteger(id);
  FConnection.Query().Open();
  // Any row at all counts; its columns are not read.
  const bool stored = !FConnection.Query().Eof();
  FConnection.Query().Close();
  return stored;
}

int32_t TGlossixService::FreeId(const IdSource& source) {
  int32_t id = NextValue(source.next);
  // Rows loaded with their numbers (a restore, an import, SQL) can be ahead
  // of the generator; without such rows it is never moved.
  for (int advance = 0; advance < kAdvances && Stored(source.stored, id); ++advance) {
    // Each turn checks again the number just answered: 40 found stored moves to 58, and only if 58
    // was stored meanwhile does another turn run.
    id = NextValue(source.past, id);
  }
  return id;
}

TGroupPtr TGlossixService::addGroup(const std::u16string& name) {
  return FCall.Run<TGroupPtr>(Changes::kRows, [&](TGroupPtr& result) {
    std::string text = WideToAnsi(name);
    int32_t id = FreeId(kGroupIds);
    FConnection.Query().SetText({"insert into groups (id,groupname) values (:ID,:GNAME)"});
    FConnection.Query().ParamByName("ID").SetInteger(id);
    FConnection.Query().ParamByName("GNAME").SetString(text);
    LogQuery();
    FConnection.Query().ExecSQL();
    FConnection.Query().Close();
    // The answer is built from the drawn number and the converted name, not read back from the
    // row.
    result = MakeGroup(id, text);
  });
}

TGroupPtr TGlossixService::modifyGroup(int32_t id, const std::u16string& name) {
  return FCall.Run<TGroupPtr>(Changes::kRows, [&](TGroupPtr& result) {
    std::string text = WideToAnsi(name);
    FConnection.Query().SetText({"update groups set groupname=:GNAME where id=:ID"});
    FConnection.Query().ParamByName("GNAME").SetString(text);
    FConnection.Query().ParamByName("ID").SetInteger(id);
    LogQuery();
    FConnection.Query().ExecSQL();
    // RowsAffected is read before Close; with no group of that id nothing changes and result is
    // left unset.
    if (FConnection.Query().RowsAffected() > 0) result = MakeGroup(id, text);
    FConnection.Query().Close();
  });
}

TExpressionPtr TGlossixService::addExpression(int32_t id, const std::string& lang, int32_t gid,
                                              const std::u16string& expression) {
  return FCall.Run<TExpressionPtr>(Changes::kRows, [&](TExpressionPtr& result) {
    std::string text = WideToAnsi(expression);
    // Any negative id draws one; 0 and above are inserted as given.
    int32_t rowId = id < 0 ? FreeId(kExpressionIds) : id;
    FConnection.Query().SetText({"insert into expressions (id,gid,lang,expression) values (:ID,:GID,:LANG,:EXP)"});
    FConnection.Query().ParamByName("ID").SetInteger(rowId);
    FConnection.Query().ParamByName("GID").SetInteger(gid);
    FConnection.Query().ParamByName("LANG").SetString(lang);
    FConnection.Query().ParamByName("EXP").SetString(text);
    LogQuery();
    FConnection.Query().ExecSQL();
    FConnection.Query().Close();
    result = MakeExpression(rowId, gid, lang, text);
  });
}

TExpressionPtr TGlossixService::modifyExpression(int32_t id, const std::string& lang, int32_t gid,
                                                 const std::u16string& expression) {
  return FCall.Run<TExpressionPtr>(Changes::kRows, [&](TExpressionPtr& result) {
    std::string text = WideToAnsi(expression);
    // The row is found by id and language together; gid and text are both overwritten, and the
    // same id in other languages is untouched.
    FConnection.Query().SetText({"update expressions set gid=:GID,expression=:EXP where id=:ID and lang=:LANG"});
    FConnection.Query().ParamByName("ID").SetInteger(id);
    FConnection.Query().ParamByName("GID").SetInteger(gid);
    FConnection.Query().ParamByName("LANG").SetString(lang);
    FConnection.Query().ParamByName("EXP").SetString(text);
    LogQuery();
    FConnection.Query().ExecSQL();
    // As in modifyGroup, there is an answer only when a row changed, built from the given values.
    if (FConnection.Query().RowsAffected() > 0) result = MakeExpression(id, gid, lang, text);
    FConnection.Query().Close();
  });
}

server::TArrayOfGroup TGlossixService::getGroups() {
  return FCall.Run<server::TArrayOfGroup>(Changes::kNothing, [&](server::TArrayOfGroup& result) {
    // With no ORDER BY, the groups come back in whatever order the server returns them.
    FConnection.Query().SetText({"select * from groups"});
    LogQuery();
    FConnection.Query().Open();
    while (!FConnection.Query().Eof()) {
      // Appended first, so a failing column leaves a partly filled last element.
      TGroupPtr group = MakeGroup(0, "");
      result.push_back(group);
      group->id = FConnection.Query().FieldByName("id").AsInteger();
      group->group = FConnection.Query().FieldByName("GroupName").AsString();
      FConnection.Query().Next();
    }
  });
}

TExpressionPtr TGlossixService::getWordById(int32_t id, const std::string& lang) {
  return FCall.Run<TExpressionPtr>(Changes::kNothing, [&](TExpressionPtr& result) {
    FConnection.Query().SetText({"select expression,gid from expressions where id=:ID and lang=:LANG"});
    LogQuery();
    FConnection.Query().ParamByName("ID").SetInteger(id);
    FConnection.Query().ParamByName("LANG").SetString(lang);
    FConnection.Query().Open();
    // No matching row leaves result unset; if several rows match, only the first is read.
    if (!FConnection.Query().Eof()) {
      int32_t gid = FConnection.Query().FieldByName("gid").AsInteger();
      result = MakeExpression(id, gid, lang, FConnection.Query().FieldByName("expression").AsString());
    }
  });
}

server::TArrayOfExpression TGlossixService::getWordsByGroupId(int32_t gid, const std::string& lang) {
  return FCall.Run<server::TArrayOfExpression>(Changes::kNothing, [&](server::TArrayOfExpression& result) {
    // The text is assembled from pieces so each placeholder appears only when its filter is used:
    // gid 3 with lang "en" gives "select * from expressions where gid=:GID and lang=:LANG", while
    // gid -1 with an empty lang gives no where clause and every row.
    std::vector<std::string> lines{"select * from expressions"};
    if (gid >= 0 || !lang.empty()) lines.emplace_back(" where ");
    if (gid >= 0) lines.emplace_back("gid=:GID");
    if (gid >= 0 && !lang.empty()) lines.emplace_back(" and ");
    if (!lang.empty()) lines.emplace_back("lang=:LANG");
    FConnection.Query().SetText(std::move(lines));
    // Parameters are bound under the same conditions as their pieces, so only placeholders present
    // in the text are bound.
    if (gid >= 0) FConnection.Query().ParamByName("GID").SetInteger(gid);
    if (!lang.empty()) FConnection.Query().ParamByName("LANG").SetString(lang);
    LogQuery();
    FConnection.Query().Open();
    while (!FConnection.Query().Eof()) {
      TExpressionPtr expression = MakeExpression(0, 0, "", "");
      result.push_back(expression);
      expression->id = FConnection.Query().FieldByName("id").AsInteger();
      expression->gid = FConnection.Query().FieldByName("gid").AsInteger();
      expression->value = FConnection.Query().FieldByName("expression").AsString();
      expression->lang = FConnection.Query().FieldByName("lang").AsString();
      FConnection.Query().Next();
    }
  });
}

bool TGlossixService::deleteWord(int32_t id, const std::string& lang) {
  return FCall.Run<bool>(Changes::kRows, [&](bool& result) {
    FConnection.Query().SetText({"delete from expressions where id=:ID and lang=:LANG"});
    LogQuery();
    FConnection.Query().ParamByName("ID").SetInteger(id);
    FConnection.Query().ParamByName("LANG").SetString(lang);
    FConnection.Query().ExecSQL();
    // True when at least one row in that language was deleted.
    result = FConnection.Query().RowsAffected() > 0;
  });
}

}  // namespace glossix::service
