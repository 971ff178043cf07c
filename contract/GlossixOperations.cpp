/*
 * Finds rows of the constant operation table by name and turns the table into interface method
 * descriptions. Parameter types are mapped here. The caller supplies the result types, since each
 * program has its own record classes.
 */
#include "contract/GlossixOperations.h"

#include <algorithm>

#include "contract/Scalars.h"

namespace glossix {
namespace {

const TypeInfo& ParamType(OperationParamType type) {
  switch (type) {
    case OperationParamType::Integer: return TypeInteger();
    case OperationParamType::String: return TypeString();
    // WideString, and any value outside the enum, falls through to the return after the switch.
    case OperationParamType::WideString: break;
  }
  return TypeWideString();
}

}  // namespace

// Linear scan with an exact, case-sensitive comparison.
const GlossixOperation* FindGlossixOperation(std::string_view name) {
  for (const GlossixOperation& op : kGlossixOperations)
    if (op.name == name) return &op;
  return nullptr;
}

std::vector<MethodInfo> DescribeGlossixOperations(bool clientOrder,
                                                  const TypeInfo& (*resultType)(OperationResultType)) {
  std::vector<const GlossixOperation*> order;
  for (const GlossixOperation& op : kGlossixOperations) order.push_back(&op);
  // The only rows out of client order are getWordsByGroupId (7) and deleteWord (6), so sorting
  // swaps them; the positions are distinct, so an unstable sort is enough.
  if (clientOrder)
    std::sort(order.begin(), order.end(),
              [](const GlossixOperation* a, const GlossixOperation* b) { return a->clientPosition < b->clientPosition; });
  std::vector<MethodInfo> methods;
  for (const GlossixOperation* op : order) {
    MethodInfo method{std::string(op->name), {}, &resultType(op->result)};
    // Only the first paramCount slots of the fixed-size arrays are filled.
    for (size_t k = 0; k < op->paramCount; ++k)
      method.params.push_back({std::string(op->paramNames[k]), &ParamType(op->paramTypes[k])});
    methods.push_back(std::move(method));
  }
  return methods;
}

}  // namespace glossix
