/*
 * Builds the client's descriptions, whose record text fields are UTF-16, and registers them
 * explicitly with the invocation and remotable-type registries under fixed namespaces. Each
 * description is a function-local static built on first call, so registration creates any that do
 * not exist yet. The interface lists the operations in client order, with deleteWord before
 * getWordsByGroupId.
 */
#include "contract/IGlossixSrvc.h"

#include "contract/GlossixOperations.h"
#include "contract/InvokableClassRegistry.h"
#include "contract/RecordFields.h"
#include "contract/RemotableTypeRegistry.h"
#include "contract/Scalars.h"

namespace glossix::client {

namespace {
constexpr const char* kUnit = "IGlossixSrvc";
}

const TypeInfo& TypeTGroup() {
  static const TypeInfo t = MakeRecordType<TGroup>(
      "TGroup", kUnit,
      {IntegerField<TGroup>("id", &TGroup::id), WideStringField<TGroup>("group", &TGroup::group)});
  return t;
}

const TypeInfo& TypeTExpression() {
  static const TypeInfo t = MakeRecordType<TExpression>(
      "TExpression", kUnit,
      {IntegerField<TExpression>("id", &TExpression::id), IntegerField<TExpression>("gid", &TExpression::gid),
       WideStringField<TExpression>("lang", &TExpression::lang),
       WideStringField<TExpression>("value", &TExpression::value)});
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
  static const InterfaceInfo info = DescribeInterface("IGlossixService", kUnit, kIGlossixServiceGuid,
                                                      DescribeGlossixOperations(true, ResultType));
  return info;
}

void RegisterIGlossixSrvc() {
  // Unlike the server, the client passes its namespace and "utf-8" explicitly.
  InvRegistry().AddInterface(IGlossixServiceInfo(), kGlossixServiceNamespace, "utf-8", "", "");
  InvRegistry().AddActionPattern(IGlossixServiceInfo(),
                                 std::string(kGlossixServiceNamespace) + "#%operationName%");
  // Both records and both arrays go under kGlossixTypesNamespace, each record registered just
  // before its array type.
  RemTypeRegistry().AddRecordType(TypeTGroup(), kGlossixTypesNamespace, "TGroup", "", false,
                                  MultiRefOption::Default);
  RemTypeRegistry().AddArrayType(TypeTArrayOfGroup(), kGlossixTypesNamespace, "TArrayOfGroup", "");
  RemTypeRegistry().AddRecordType(TypeTExpression(), kGlossixTypesNamespace, "TExpression", "", false,
                                  MultiRefOption::Default);
  RemTypeRegistry().AddArrayType(TypeTArrayOfExpression(), kGlossixTypesNamespace, "TArrayOfExpression", "");
}

}  // namespace glossix::client
