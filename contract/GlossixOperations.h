// The dictionary's operation table: each of the eight operations declared
// once, with its name, its parameters' names, the member of the server's
// IGlossixService that runs it and its place in the client's declaration.
// Both programs' interface descriptions, the server's invoker and, through
// the registry, the WSDL publisher and the information page are built from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "contract/GlossixServiceIntf.h"
#include "contract/RecordFields.h"

namespace glossix {

// The scalar types that parameters take; the same in both programs.
enum class OperationParamType { Integer, String, WideString };
// Results; records and arrays are each program's own classes of the name.
enum class OperationResultType { Group, Expression, ArrayOfGroup, ArrayOfExpression, Boolean };

// Whether an operation changes the dictionary: who may call it follows from
// this (the service's Editors setting for writes, Readers for reads).
enum class OperationAccess { Read, Write };

inline constexpr size_t kMaxOperationParams = 4;

struct GlossixOperation {
  std::string_view name;
  std::array<std::string_view, kMaxOperationParams> paramNames{};
  std::array<OperationParamType, kMaxOperationParams> paramTypes{};
  size_t paramCount = 0;
  OperationResultType result = OperationResultType::Boolean;
  // Where the client's declaration puts it: the client declares deleteWord
  // before getWordsByGroupId. No message carries this position.
  int clientPosition = 0;
  OperationAccess access = OperationAccess::Read;
  // Runs the operation on a service object with the decoded arguments of the
  // context and stores its result there.
  void (*invoke)(server::IGlossixService& service, TInvContext& ctx) = nullptr;
};

namespace operation_detail {

template <class T>
constexpr OperationParamType ParamTypeOf() {
  if constexpr (std::is_same_v<T, int32_t>) return OperationParamType::Integer;
  else if constexpr (std::is_same_v<T, std::string>) return OperationParamType::String;
  else {
    static_assert(std::is_same_v<T, std::u16string>, "a parameter of an unknown type");
    return OperationParamType::WideString;
  }
}

template <class R>
constexpr OperationResultType ResultTypeOf() {
  if constexpr (std::is_same_v<R, server::TGroupPtr>) return OperationResultType::Group;
  else if constexpr (std::is_same_v<R, server::TExpressionPtr>) return OperationResultType::Expression;
  else if constexpr (std::is_same_v<R, server::TArrayOfGroup>) return OperationResultType::ArrayOfGroup;
  else if constexpr (std::is_same_v<R, server::TArrayOfExpression>) return OperationResultType::ArrayOfExpression;
  else {
    static_assert(std::is_same_v<R, bool>, "a result of an unknown type");
    return OperationResultType::Boolean;
  }
}

template <class R>
Value ResultValue(R result) {
  if constexpr (std::is_same_v<R, bool>) return result;
  else if constexpr (std::is_same_v<R, server::TGroupPtr> || std::is_same_v<R, server::TExpressionPtr>)
    return RecordPtr(std::move(result));
  else return ToValueArray(result);
}

template <auto Method>
struct Member;

template <class R, class... A, R (server::IGlossixService::*Method)(A...)>
struct Member<Method> {
  static constexpr size_t kArity = sizeof...(A);

  static void Invoke(server::IGlossixService& service, TInvContext& ctx) {
    Call(service, ctx, std::index_sequence_for<A...>{});
  }

  template <size_t... I>
  static void Call(server::IGlossixService& service, TInvContext& ctx, std::index_sequence<I...>) {
    ctx.Result() = ResultValue<R>((service.*Method)(std::get<std::remove_cvref_t<A>>(ctx.Param(I))...));
  }

  static constexpr GlossixOperation Declare(std::string_view name, int clientPosition, OperationAccess access,
                                            std::array<std::string_view, kArity> paramNames) {
    GlossixOperation op{name};
    op.paramCount = kArity;
    constexpr OperationParamType types[] = {ParamTypeOf<std::remove_cvref_t<A>>()..., OperationParamType{}};
    for (size_t k = 0; k < kArity; ++k) {
      op.paramNames[k] = paramNames[k];
      op.paramTypes[k] = types[k];
    }
    op.result = ResultTypeOf<R>();
    op.clientPosition = clientPosition;
    op.access = access;
    op.invoke = &Invoke;
    return op;
  }
};

// One row: `Method` gives the types, the names are the message's part names.
template <auto Method, class... Names>
constexpr GlossixOperation Operation(std::string_view name, int clientPosition, OperationAccess access,
                                     Names... paramNames) {
  static_assert(sizeof...(Names) == Member<Method>::kArity, "one name for each parameter");
  return Member<Method>::Declare(name, clientPosition, access, {std::string_view(paramNames)...});
}

}  // namespace operation_detail

// In the server's declaration order, which the WSDL document publishes (its
// message names carry the position: "deleteWord7Request").
inline constexpr std::array<GlossixOperation, 8> kGlossixOperations = {
    operation_detail::Operation<&server::IGlossixService::addGroup>("addGroup", 0, OperationAccess::Write, "name"),
    operation_detail::Operation<&server::IGlossixService::modifyGroup>("modifyGroup", 1, OperationAccess::Write, "id",
                                                                       "name"),
    operation_detail::Operation<&server::IGlossixService::addExpression>("addExpression", 2, OperationAccess::Write,
                                                                         "id", "lang", "gid", "expression"),
    operation_detail::Operation<&server::IGlossixService::modifyExpression>(
        "modifyExpression", 3, OperationAccess::Write, "id", "lang", "gid", "expression"),
    operation_detail::Operation<&server::IGlossixService::getGroups>("getGroups", 4, OperationAccess::Read),
    operation_detail::Operation<&server::IGlossixService::getWordById>("getWordById", 5, OperationAccess::Read, "id",
                                                                       "lang"),
    operation_detail::Operation<&server::IGlossixService::getWordsByGroupId>("getWordsByGroupId", 7,
                                                                             OperationAccess::Read, "gid", "lang"),
    operation_detail::Operation<&server::IGlossixService::deleteWord>("deleteWord", 6, OperationAccess::Write, "id",
                                                                      "lang"),
};

// The client's index of the operation `name`; no such operation does not compile.
constexpr int ClientOperationIndex(std::string_view name) {
  for (const GlossixOperation& op : kGlossixOperations)
    if (op.name == name) return op.clientPosition;
  throw "no such operation";
}

// The operation `name` (exactly as declared), or nullptr.
const GlossixOperation* FindGlossixOperation(std::string_view name);

// The operations in the server's order or in the client's, as interface
// descriptions list them: parameters with their scalar types, the result
// through `resultType` (each program has its own record and array classes).
std::vector<MethodInfo> DescribeGlossixOperations(bool clientOrder,
                                                  const TypeInfo& (*resultType)(OperationResultType));

}  // namespace glossix
