// The call context: the operation being called, one value slot per parameter
// and one for the result. Records in the slots are shared references, so the
// context keeps every record of the call alive until it is destroyed.
#pragma once

#include <utility>
#include <vector>

#include "contract/AccessRule.h"
#include "contract/Rtti.h"

namespace glossix {

class TInvContext {
 public:
  TInvContext() = default;
  explicit TInvContext(const MethodInfo& method) { SetMethod(method); }

  // Selects the operation and empties every slot (0, "", false, no object, no elements).
  void SetMethod(const MethodInfo& method);
  const MethodInfo* Method() const { return method_; }

  Value& Param(size_t index) { return params_.at(index); }
  const Value& Param(size_t index) const { return params_.at(index); }
  std::vector<Value>& Params() { return params_; }
  Value& Result() { return result_; }
  const Value& Result() const { return result_; }
  // Who makes the call, as the web server reported it.
  void SetCaller(CallerIdentity caller) { caller_ = std::move(caller); }
  const CallerIdentity& Caller() const { return caller_; }

 private:
  const MethodInfo* method_ = nullptr;
  std::vector<Value> params_;
  Value result_;
  CallerIdentity caller_;
};

// The empty value of a type: 0, empty text, false, no record, no elements.
Value EmptyValue(const TypeInfo* type);

}  // namespace glossix
