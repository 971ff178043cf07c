/*
 * Builds the server's run-time descriptions: TGroup and TExpression with 8-bit text fields, their
 * array types, and the interface in server order. Each description is a function-local static
 * built on its first call. Registration adds only the interface. Dispatch finds the operation's
 * row and calls its invoke pointer, which reads the arguments from the context and stores the
 * result back into it.
 */
#include "contract/GlossixServiceIntf.h"

#include "contract/GlossixOperations.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"
#include "contract/Scalars.h"

namespace glossix::server {

namespace {
constexpr const char* kUnit = "GlossixServiceIntf";
}

const TypeInfo& TypeTGroup() {
  // StringField matches the std::string members; the client declares the same field names with
  // wide-string fields.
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

namespace {

// Chooses the server's record and array descriptions for each result kind; Boolean, and any value
// outside the enum, fall through to TypeBoolean.
const TypeInfo& ResultType(OperationResultType type) {
  switch (type) {
    case OperationResultType::Group: return TypeTGroup();
    case OperationResultType::Expression: return TypeTExpression();
    case OperationResultType::ArrayOfGroup: return TypeTArrayOfGroup();
    case OperationResultType::ArrayOfExpression: return TypeTArrayOfExpression();
    case OperationResultType::Boolean: break;
  }
  return TypeBoolean();
}

}  // namespace

const InterfaceInfo& IGlossixServiceInfo() {
  // false keeps the table's server order, so deleteWord comes after getWordsByGroupId.
  static const InterfaceInfo info = DescribeInterface("IGlossixService", kUnit, kIGlossixServiceGuid,
                                                      DescribeGlossixOperations(false, ResultType));
  return info;
}

void RegisterGlossixServiceIntf() { InvRegistry().AddInterface(IGlossixServiceInfo()); }

void InvokeGlossixService(IGlossixService& service, std::string_view operation, TInvContext& ctx) {
  // A name that is not in the table is ignored, and ctx keeps whatever it held.
  if (const GlossixOperation* op = FindGlossixOperation(operation)) op->invoke(service, ctx);
}

}  // namespace glossix::server
