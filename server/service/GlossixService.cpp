#include "server/service/GlossixService.h"

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "server/service/FbDatabase.h"
#include "server/service/FbError.h"
#include "server/service/FbQuery.h"
#include "server/service/FbTransaction.h"
#include "server/service/OperationLog.h"
#include "server/service/PersistentConnection.h"
#include "server/service/ServerErrorLog.h"

namespace glossix::service {

using server::TExpression;
using server::TExpressionPtr;
using server::TGroup;
using server::TGroupPtr;

namespace {

constexpr const char* kNextGroupId = "SELECT GEN_ID( gen_groups_id, 1 ) FROM RDB$DATABASE;";
constexpr const char* kNextExpressionId = "SELECT GEN_ID( gen_expressions_id, 1 ) FROM RDB$DATABASE;";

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

TGlossixService::TGlossixService(const ServiceContext& context) {
  if (context.connection) {
    persistent_ = context.connection;
    settings_ = context.connection->Settings();
  } else {
    settings_ = context.settings;
  }
}

TGlossixService::TGlossixService(ServiceSettings settings) : settings_(std::move(settings)) {}

TGlossixService::TGlossixService(TPersistentConnection& connection)
    : settings_(connection.Settings()), persistent_(&connection) {}

// The members go in the order transaction, statement, connection.
TGlossixService::~TGlossixService() = default;

void TGlossixService::Invoke(const InterfaceInfo& intf, int methodIndex, TInvContext& ctx) {
  if (methodIndex < 0 || static_cast<size_t>(methodIndex) >= intf.methods.size()) return;
  server::InvokeGlossixService(*this, intf.methods[methodIndex].name, ctx);
}

void TGlossixService::WriteLog(const std::string& message) {
  AppendLogEntry(settings_.logFile, message, std::chrono::seconds(settings_.logLockTimeout));
}

void TGlossixService::LogException(const std::exception& error) { WriteLog(error.what()); }

void TGlossixService::LogQuery() { WriteLog("new query: " + FQuery->Text()); }

void TGlossixService::CreateCallObjects(TFbDatabase& database) {
  FDatabase = &database;
  FQuery = std::make_unique<TFbQuery>(database);
  FTransaction = std::make_unique<TFbTransaction>(database);
  FDatabase->SetDefaultTransaction(FTransaction.get());
  FQuery->SetTransaction(FTransaction.get());
}

void TGlossixService::OpenConnection() {
  if (!settings_.problem.empty()) {
    // Settings that could not be used may not say where the log belongs: a
    // log that cannot be written must not hide why the call fails.
    try {
      WriteLog("create connection...");
      if (!settings_.logFileFromEnvironment) WriteLog(settings_.problem);
    } catch (const std::exception&) {
    }
    throw Exception(settings_.problem);
  }
  if (persistent_) {
    OpenPersistentConnection();
    return;
  }
  WriteLog("create connection...");
  ExportFirebirdEnvironment(settings_);
  ownDatabase_ = std::make_unique<TFbDatabase>(settings_.clientLibrary);
  CreateCallObjects(*ownDatabase_);
  FDatabase->SetDatabaseName(settings_.databaseName);
  FDatabase->SetCredentials(settings_.userName, settings_.password);
  FDatabase->Connect();
  WriteLog("connected.");
}

void TGlossixService::OpenPersistentConnection() {
  const bool wasAttached = persistent_->Attached();
  CreateCallObjects(persistent_->Attach());
  // Starting the transaction is the first word with the database in this
  // call: an attachment that went away while the worker waited shows here.
  try {
    FTransaction->StartIfNeeded();
    return;
  } catch (const EDatabaseError& error) {
    // Any other failure is the first statement's to meet and report.
    if (!error.ConnectionLost() || !wasAttached) return;
  }
  attachedAnew_ = true;
  FQuery.reset();
  FTransaction.reset();
  FDatabase = nullptr;
  persistent_->Detach();
  CreateCallObjects(persistent_->Attach());
}

void TGlossixService::CloseConnection() {
  if (persistent_) {
    ClosePersistentCall();
    return;
  }
  WriteLog("close connection...");
  auto release = [this] {
    FTransaction.reset();
    FQuery.reset();
    FDatabase = nullptr;
    ownDatabase_.reset();
  };
  bool committed = false;
  std::exception_ptr commitError;
  try {
    if (FQuery) FQuery->Close();
    if (FDatabase && FDatabase->Connected()) {
      commitError = EndTransaction(committed);
      if (FQuery) FQuery->Unprepare();
      FDatabase->Disconnect();
    }
  } catch (...) {
    release();
    throw;
  }
  release();
  if (committed) {
    WriteLogAfterCommit("disconnected.");
  } else {
    WriteLog("disconnected.");
  }
  if (commitError) std::rethrow_exception(commitError);
}

void TGlossixService::ClosePersistentCall() {
  // The attachment stays for the next call: this call's transaction ends
  // here and its statement goes back to the connection's kept statements.
  struct Release {
    TGlossixService& service;
    ~Release() {
      if (service.FQuery) service.FQuery->Unprepare();
      if (service.FDatabase) service.FDatabase->SetDefaultTransaction(nullptr);
      service.FTransaction.reset();
      service.FQuery.reset();
      service.FDatabase = nullptr;
    }
  } release{*this};
  if (FQuery) FQuery->Close();
  bool committed = false;
  if (std::exception_ptr commitError = EndTransaction(committed)) std::rethrow_exception(commitError);
}

std::exception_ptr TGlossixService::EndTransaction(bool& committed) {
  if (!FTransaction || !FTransaction->Active()) return nullptr;
  try {
    FTransaction->Commit();
    committed = true;
    return nullptr;
  } catch (const std::exception& error) {
    FTransaction->Rollback();
    LogException(error);
    WriteLog("rolled back.");
    // A read lost nothing and keeps its result; a change that was not
    // stored must not be answered as if it were.
    return changesRows_ ? std::current_exception() : nullptr;
  }
}

void TGlossixService::WriteLogAfterCommit(const std::string& message) noexcept {
  try {
    WriteLog(message);
  } catch (const std::exception& error) {
    // The call's changes are stored: a fault now would make a caller who
    // tries again store them twice. The web server's error log gets it.
    ReportToErrorLog(std::string(error.what()) + " (log entry \"" + message + "\" not written)");
  }
}

template <class Result, class Body>
Result TGlossixService::InConnection(Changes changes, Body body) {
  changesRows_ = changes == Changes::kRows;
  attachedAnew_ = false;
  for (;;) {
    Result result{};
    bool runAgain = false;
    try {
      OpenConnection();
      try {
        body(result);
      } catch (const EDatabaseError& error) {
        LogException(error);
        runAgain = persistent_ && error.ConnectionLost() && !attachedAnew_;
      } catch (const std::exception& error) {
        LogException(error);
      }
      if (runAgain) {
        attachedAnew_ = true;
        // The transaction went with the attachment: nothing to commit.
        if (FTransaction) FTransaction->Rollback();
        CloseConnection();
        persistent_->Detach();
        continue;
      }
    } catch (...) {
      // Closing releases what opening created; the first error is the one that leaves.
      try {
        CloseConnection();
      } catch (...) {
      }
      throw;
    }
    CloseConnection();
    return result;
  }
}

int32_t TGlossixService::NextValue(const char* statement) {
  FQuery->SetText({statement});
  FQuery->Open();
  int32_t value = FQuery->FirstField().AsInteger();
  FQuery->Close();
  return value;
}

TGroupPtr TGlossixService::addGroup(const std::u16string& name) {
  return InConnection<TGroupPtr>(Changes::kRows, [&](TGroupPtr& result) {
    std::string text = WideToAnsi(name);
    int32_t id = NextValue(kNextGroupId);
    FQuery->SetText({"insert into groups (id,groupname) values (:ID,:GNAME)"});
    FQuery->ParamByName("ID").SetInteger(id);
    FQuery->ParamByName("GNAME").SetString(text);
    LogQuery();
    FQuery->ExecSQL();
    FQuery->Close();
    result = MakeGroup(id, text);
  });
}

TGroupPtr TGlossixService::modifyGroup(int32_t id, const std::u16string& name) {
  return InConnection<TGroupPtr>(Changes::kRows, [&](TGroupPtr& result) {
    std::string text = WideToAnsi(name);
    FQuery->SetText({"update groups set groupname=:GNAME where id=:ID"});
    FQuery->ParamByName("GNAME").SetString(text);
    FQuery->ParamByName("ID").SetInteger(id);
    LogQuery();
    FQuery->ExecSQL();
    if (FQuery->RowsAffected() > 0) result = MakeGroup(id, text);
    FQuery->Close();
  });
}

TExpressionPtr TGlossixService::addExpression(int32_t id, const std::string& lang, int32_t gid,
                                              const std::u16string& expression) {
  return InConnection<TExpressionPtr>(Changes::kRows, [&](TExpressionPtr& result) {
    std::string text = WideToAnsi(expression);
    int32_t rowId = id < 0 ? NextValue(kNextExpressionId) : id;
    FQuery->SetText({"insert into expressions (id,gid,lang,expression) values (:ID,:GID,:LANG,:EXP)"});
    FQuery->ParamByName("ID").SetInteger(rowId);
    FQuery->ParamByName("GID").SetInteger(gid);
    FQuery->ParamByName("LANG").SetString(lang);
    FQuery->ParamByName("EXP").SetString(text);
    LogQuery();
    FQuery->ExecSQL();
    FQuery->Close();
    result = MakeExpression(rowId, gid, lang, text);
  });
}

TExpressionPtr TGlossixService::modifyExpression(int32_t id, const std::string& lang, int32_t gid,
                                                 const std::u16string& expression) {
  return InConnection<TExpressionPtr>(Changes::kRows, [&](TExpressionPtr& result) {
    std::string text = WideToAnsi(expression);
    FQuery->SetText({"update expressions set gid=:GID,expression=:EXP where id=:ID and lang=:LANG"});
    FQuery->ParamByName("ID").SetInteger(id);
    FQuery->ParamByName("GID").SetInteger(gid);
    FQuery->ParamByName("LANG").SetString(lang);
    FQuery->ParamByName("EXP").SetString(text);
    LogQuery();
    FQuery->ExecSQL();
    if (FQuery->RowsAffected() > 0) result = MakeExpression(id, gid, lang, text);
    FQuery->Close();
  });
}

server::TArrayOfGroup TGlossixService::getGroups() {
  return InConnection<server::TArrayOfGroup>(Changes::kNothing, [&](server::TArrayOfGroup& result) {
    FQuery->SetText({"select * from groups"});
    LogQuery();
    FQuery->Open();
    while (!FQuery->Eof()) {
      // Appended first, so a failing column leaves a partly filled last element.
      TGroupPtr group = MakeGroup(0, "");
      result.push_back(group);
      group->id = FQuery->FieldByName("id").AsInteger();
      group->group = FQuery->FieldByName("GroupName").AsString();
      FQuery->Next();
    }
  });
}

TExpressionPtr TGlossixService::getWordById(int32_t id, const std::string& lang) {
  return InConnection<TExpressionPtr>(Changes::kNothing, [&](TExpressionPtr& result) {
    FQuery->SetText({"select expression,gid from expressions where id=:ID and lang=:LANG"});
    LogQuery();
    FQuery->ParamByName("ID").SetInteger(id);
    FQuery->ParamByName("LANG").SetString(lang);
    FQuery->Open();
    if (!FQuery->Eof()) {
      int32_t gid = FQuery->FieldByName("gid").AsInteger();
      result = MakeExpression(id, gid, lang, FQuery->FieldByName("expression").AsString());
    }
  });
}

server::TArrayOfExpression TGlossixService::getWordsByGroupId(int32_t gid, const std::string& lang) {
  return InConnection<server::TArrayOfExpression>(Changes::kNothing, [&](server::TArrayOfExpression& result) {
    std::vector<std::string> lines{"select * from expressions"};
    if (gid >= 0 || !lang.empty()) lines.emplace_back(" where ");
    if (gid >= 0) lines.emplace_back("gid=:GID");
    if (gid >= 0 && !lang.empty()) lines.emplace_back(" and ");
    if (!lang.empty()) lines.emplace_back("lang=:LANG");
    FQuery->SetText(std::move(lines));
    if (gid >= 0) FQuery->ParamByName("GID").SetInteger(gid);
    if (!lang.empty()) FQuery->ParamByName("LANG").SetString(lang);
    LogQuery();
    FQuery->Open();
    while (!FQuery->Eof()) {
      TExpressionPtr expression = MakeExpression(0, 0, "", "");
      result.push_back(expression);
      expression->id = FQuery->FieldByName("id").AsInteger();
      expression->gid = FQuery->FieldByName("gid").AsInteger();
      expression->value = FQuery->FieldByName("expression").AsString();
      expression->lang = FQuery->FieldByName("lang").AsString();
      FQuery->Next();
    }
  });
}

bool TGlossixService::deleteWord(int32_t id, const std::string& lang) {
  return InConnection<bool>(Changes::kRows, [&](bool& result) {
    FQuery->SetText({"delete from expressions where id=:ID and lang=:LANG"});
    LogQuery();
    FQuery->ParamByName("ID").SetInteger(id);
    FQuery->ParamByName("LANG").SetString(lang);
    FQuery->ExecSQL();
    result = FQuery->RowsAffected() > 0;
  });
}

}  // namespace glossix::service
