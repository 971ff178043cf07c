#include "server/service/GlossixService.h"

#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "server/service/FbQuery.h"
#include "server/service/PersistentConnection.h"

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

TGlossixService::TGlossixService(const ServiceContext& context)
    : settings_(context.connection ? context.connection->Settings() : context.settings),
      connection_(settings_, context.connection),
      call_(settings_, connection_) {}

TGlossixService::TGlossixService(ServiceSettings settings)
    : settings_(std::move(settings)), connection_(settings_, nullptr), call_(settings_, connection_) {}

TGlossixService::TGlossixService(TPersistentConnection& connection)
    : settings_(connection.Settings()), connection_(settings_, &connection), call_(settings_, connection_) {}

TGlossixService::~TGlossixService() = default;

void TGlossixService::Invoke(const InterfaceInfo& intf, int methodIndex, TInvContext& ctx) {
  if (methodIndex < 0 || static_cast<size_t>(methodIndex) >= intf.methods.size()) return;
  server::InvokeGlossixService(*this, intf.methods[methodIndex].name, ctx);
}

void TGlossixService::LogQuery() { call_.WriteLog("new query: " + connection_.Query().Text()); }

int32_t TGlossixService::NextValue(const char* statement) {
  connection_.Query().SetText({statement});
  connection_.Query().Open();
  int32_t value = connection_.Query().FirstField().AsInteger();
  connection_.Query().Close();
  return value;
}

TGroupPtr TGlossixService::addGroup(const std::u16string& name) {
  return call_.Run<TGroupPtr>(Changes::kRows, [&](TGroupPtr& result) {
    std::string text = WideToAnsi(name);
    int32_t id = NextValue(kNextGroupId);
    connection_.Query().SetText({"insert into groups (id,groupname) values (:ID,:GNAME)"});
    connection_.Query().ParamByName("ID").SetInteger(id);
    connection_.Query().ParamByName("GNAME").SetString(text);
    LogQuery();
    connection_.Query().ExecSQL();
    connection_.Query().Close();
    result = MakeGroup(id, text);
  });
}

TGroupPtr TGlossixService::modifyGroup(int32_t id, const std::u16string& name) {
  return call_.Run<TGroupPtr>(Changes::kRows, [&](TGroupPtr& result) {
    std::string text = WideToAnsi(name);
    connection_.Query().SetText({"update groups set groupname=:GNAME where id=:ID"});
    connection_.Query().ParamByName("GNAME").SetString(text);
    connection_.Query().ParamByName("ID").SetInteger(id);
    LogQuery();
    connection_.Query().ExecSQL();
    if (connection_.Query().RowsAffected() > 0) result = MakeGroup(id, text);
    connection_.Query().Close();
  });
}

TExpressionPtr TGlossixService::addExpression(int32_t id, const std::string& lang, int32_t gid,
                                              const std::u16string& expression) {
  return call_.Run<TExpressionPtr>(Changes::kRows, [&](TExpressionPtr& result) {
    std::string text = WideToAnsi(expression);
    int32_t rowId = id < 0 ? NextValue(kNextExpressionId) : id;
    connection_.Query().SetText({"insert into expressions (id,gid,lang,expression) values (:ID,:GID,:LANG,:EXP)"});
    connection_.Query().ParamByName("ID").SetInteger(rowId);
    connection_.Query().ParamByName("GID").SetInteger(gid);
    connection_.Query().ParamByName("LANG").SetString(lang);
    connection_.Query().ParamByName("EXP").SetString(text);
    LogQuery();
    connection_.Query().ExecSQL();
    connection_.Query().Close();
    result = MakeExpression(rowId, gid, lang, text);
  });
}

TExpressionPtr TGlossixService::modifyExpression(int32_t id, const std::string& lang, int32_t gid,
                                                 const std::u16string& expression) {
  return call_.Run<TExpressionPtr>(Changes::kRows, [&](TExpressionPtr& result) {
    std::string text = WideToAnsi(expression);
    connection_.Query().SetText({"update expressions set gid=:GID,expression=:EXP where id=:ID and lang=:LANG"});
    connection_.Query().ParamByName("ID").SetInteger(id);
    connection_.Query().ParamByName("GID").SetInteger(gid);
    connection_.Query().ParamByName("LANG").SetString(lang);
    connection_.Query().ParamByName("EXP").SetString(text);
    LogQuery();
    connection_.Query().ExecSQL();
    if (connection_.Query().RowsAffected() > 0) result = MakeExpression(id, gid, lang, text);
    connection_.Query().Close();
  });
}

server::TArrayOfGroup TGlossixService::getGroups() {
  return call_.Run<server::TArrayOfGroup>(Changes::kNothing, [&](server::TArrayOfGroup& result) {
    connection_.Query().SetText({"select * from groups"});
    LogQuery();
    connection_.Query().Open();
    while (!connection_.Query().Eof()) {
      // Appended first, so a failing column leaves a partly filled last element.
      TGroupPtr group = MakeGroup(0, "");
      result.push_back(group);
      group->id = connection_.Query().FieldByName("id").AsInteger();
      group->group = connection_.Query().FieldByName("GroupName").AsString();
      connection_.Query().Next();
    }
  });
}

TExpressionPtr TGlossixService::getWordById(int32_t id, const std::string& lang) {
  return call_.Run<TExpressionPtr>(Changes::kNothing, [&](TExpressionPtr& result) {
    connection_.Query().SetText({"select expression,gid from expressions where id=:ID and lang=:LANG"});
    LogQuery();
    connection_.Query().ParamByName("ID").SetInteger(id);
    connection_.Query().ParamByName("LANG").SetString(lang);
    connection_.Query().Open();
    if (!connection_.Query().Eof()) {
      int32_t gid = connection_.Query().FieldByName("gid").AsInteger();
      result = MakeExpression(id, gid, lang, connection_.Query().FieldByName("expression").AsString());
    }
  });
}

server::TArrayOfExpression TGlossixService::getWordsByGroupId(int32_t gid, const std::string& lang) {
  return call_.Run<server::TArrayOfExpression>(Changes::kNothing, [&](server::TArrayOfExpression& result) {
    std::vector<std::string> lines{"select * from expressions"};
    if (gid >= 0 || !lang.empty()) lines.emplace_back(" where ");
    if (gid >= 0) lines.emplace_back("gid=:GID");
    if (gid >= 0 && !lang.empty()) lines.emplace_back(" and ");
    if (!lang.empty()) lines.emplace_back("lang=:LANG");
    connection_.Query().SetText(std::move(lines));
    if (gid >= 0) connection_.Query().ParamByName("GID").SetInteger(gid);
    if (!lang.empty()) connection_.Query().ParamByName("LANG").SetString(lang);
    LogQuery();
    connection_.Query().Open();
    while (!connection_.Query().Eof()) {
      TExpressionPtr expression = MakeExpression(0, 0, "", "");
      result.push_back(expression);
      expression->id = connection_.Query().FieldByName("id").AsInteger();
      expression->gid = connection_.Query().FieldByName("gid").AsInteger();
      expression->value = connection_.Query().FieldByName("expression").AsString();
      expression->lang = connection_.Query().FieldByName("lang").AsString();
      connection_.Query().Next();
    }
  });
}

bool TGlossixService::deleteWord(int32_t id, const std::string& lang) {
  return call_.Run<bool>(Changes::kRows, [&](bool& result) {
    connection_.Query().SetText({"delete from expressions where id=:ID and lang=:LANG"});
    LogQuery();
    connection_.Query().ParamByName("ID").SetInteger(id);
    connection_.Query().ParamByName("LANG").SetString(lang);
    connection_.Query().ExecSQL();
    result = connection_.Query().RowsAffected() > 0;
  });
}

}  // namespace glossix::service
