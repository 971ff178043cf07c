#include "contract/GlossixServiceIntf.h"

#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"
#include "contract/Scalars.h"

namespace glossix::server {

namespace {
constexpr const char* kUnit = "GlossixServiceIntf";
}

const TypeInfo& TypeTGroup() {
  static const TypeInfo t = MakeRecordType<TGroup>(
      "TGroup", kUnit,
      {IntegerField<TGroup>("id", &TGroup::id), StringField<TGroup>("group", &TGroup::group)});
  return t;
}

const TypeInfo& TypeTExpression() {
  static const TypeInfo t = MakeRecordType<TExpression>(
      "TExpression", kUnit,
      {IntegerField<TExpression>("id", &TExpression::id), IntegerField<TExpression>("gid", &TExpression::gid),
       StringField<TExpression>("lang", &TExpression::lang),
       StringField<TExpression>("value", &TExpression::value)});
  return t;
}

const TypeInfo& TypeTArrayOfGroup() {
  static const TypeInfo t = MakeArrayType("TArrayOfGroup", kUnit, TypeTGroup());
  return t;
}

const TypeInfo& TypeTArrayOfExpression() {
  static const TypeInfo t = MakeArrayType("TArrayOfExpression", kUnit, TypeTExpression());
  return t;
}

const TypeInfo& TGroup::ClassType() const { return TypeTGroup(); }
const TypeInfo& TExpression::ClassType() const { return TypeTExpression(); }

const InterfaceInfo& IGlossixServiceInfo() {
  const TypeInfo* i = &TypeInteger();
  const TypeInfo* s = &TypeString();
  const TypeInfo* w = &TypeWideString();
  static const InterfaceInfo info = DescribeInterface("IGlossixService", kUnit, kIGlossixServiceGuid, {
      {"addGroup", {{"name", w}}, &TypeTGroup()},
      {"modifyGroup", {{"id", i}, {"name", w}}, &TypeTGroup()},
      {"addExpression", {{"id", i}, {"lang", s}, {"gid", i}, {"expression", w}}, &TypeTExpression()},
      {"modifyExpression", {{"id", i}, {"lang", s}, {"gid", i}, {"expression", w}}, &TypeTExpression()},
      {"getGroups", {}, &TypeTArrayOfGroup()},
      {"getWordById", {{"id", i}, {"lang", s}}, &TypeTExpression()},
      {"getWordsByGroupId", {{"gid", i}, {"lang", s}}, &TypeTArrayOfExpression()},
      {"deleteWord", {{"id", i}, {"lang", s}}, &TypeBoolean()},
  });
  return info;
}

void RegisterGlossixServiceIntf() { InvRegistry().AddInterface(IGlossixServiceInfo()); }

void InvokeGlossixService(IGlossixService& service, int methodIndex, TInvContext& ctx) {
  auto I = [&](size_t k) { return std::get<int32_t>(ctx.Param(k)); };
  auto S = [&](size_t k) { return std::get<std::string>(ctx.Param(k)); };
  auto W = [&](size_t k) { return std::get<std::u16string>(ctx.Param(k)); };
  switch (methodIndex) {
    case 0: ctx.Result() = RecordPtr(service.addGroup(W(0))); break;
    case 1: ctx.Result() = RecordPtr(service.modifyGroup(I(0), W(1))); break;
    case 2: ctx.Result() = RecordPtr(service.addExpression(I(0), S(1), I(2), W(3))); break;
    case 3: ctx.Result() = RecordPtr(service.modifyExpression(I(0), S(1), I(2), W(3))); break;
    case 4: ctx.Result() = ToValueArray(service.getGroups()); break;
    case 5: ctx.Result() = RecordPtr(service.getWordById(I(0), S(1))); break;
    case 6: ctx.Result() = ToValueArray(service.getWordsByGroupId(I(0), S(1))); break;
    case 7: ctx.Result() = service.deleteWord(I(0), S(1)); break;
    default: break;
  }
}

}  // namespace glossix::server
