// Run-time descriptions of the contract: types, record fields, operations,
// interfaces and implementing classes. The registries, the SOAP converter and
// the WSDL publisher derive every XML name from these descriptions.
// Descriptions are static objects owned by the unit that declares them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace glossix {

struct TypeInfo;
class TRemotable;
class TInvContext;

using RecordPtr = std::shared_ptr<TRemotable>;

// A value of the contract's types. 8-bit `String` is std::string (bytes in the
// host code page), `WideString` is std::u16string, a record is a shared
// reference (empty = no object), an array is a vector of values.
struct Value
    : std::variant<std::monostate, int32_t, bool, std::string, std::u16string,
                   RecordPtr, std::vector<Value>> {
  using variant::variant;
  using variant::operator=;
};
using ValueArray = std::vector<Value>;

enum class TypeKind { Integer, String, WideString, Boolean, Record, Array };

// One field of a record class, with accessors that read and write it as a Value.
struct FieldInfo {
  std::string name;
  const TypeInfo* type = nullptr;
  std::function<Value(const TRemotable&)> get;
  std::function<void(TRemotable&, const Value&)> set;
};

struct TypeInfo {
  TypeKind kind = TypeKind::Integer;
  std::string name;      // Pascal-style type name: "Integer", "TGroup", "TArrayOfGroup"
  std::string unitName;  // declaring unit; the source of derived namespaces
  // Record classes only.
  std::vector<FieldInfo> fields;
  std::function<RecordPtr()> create;
  const TypeInfo* parent = nullptr;  // base record class; nullptr means TRemotable
  bool isRemotableException = false;  // class derived from ERemotableException
  // Arrays only.
  const TypeInfo* elementType = nullptr;
};

// True when `type` is `base` or a record class derived from it.
bool InheritsFrom(const TypeInfo* type, const TypeInfo* base);

// Base class of every record that travels in a message.
class TRemotable {
 public:
  virtual ~TRemotable() = default;
  virtual const TypeInfo& ClassType() const = 0;
};

struct ParamInfo {
  std::string name;
  const TypeInfo* type = nullptr;
};

struct MethodInfo {
  std::string name;
  std::vector<ParamInfo> params;
  const TypeInfo* result = nullptr;  // nullptr: a procedure without result
};

struct InterfaceInfo {
  std::string name;      // "IGlossixService"
  std::string unitName;  // "GlossixServiceIntf"
  std::string guid;      // the declaration's interface identifier
  std::vector<MethodInfo> methods;
};

// The description of an interface with its operations in declaration order.
inline InterfaceInfo DescribeInterface(std::string name, std::string unitName, std::string guid,
                                       std::vector<MethodInfo> methods) {
  return InterfaceInfo{std::move(name), std::move(unitName), std::move(guid), std::move(methods)};
}

// A service object: made for one call, it runs the operation `methodIndex` of
// `intf` with the arguments of `ctx` and stores the result in `ctx`.
class TInvokableClass {
 public:
  virtual ~TInvokableClass() = default;
  virtual void Invoke(const InterfaceInfo& intf, int methodIndex, TInvContext& ctx) = 0;
};

struct ClassInfo {
  std::string name;                      // "TGlossixService"
  std::vector<std::string> interfaces;   // identifiers of the implemented interfaces
  const ClassInfo* parent = nullptr;     // consulted when `interfaces` is empty
  std::function<std::shared_ptr<TInvokableClass>()> create;  // own constructor
};

}  // namespace glossix
