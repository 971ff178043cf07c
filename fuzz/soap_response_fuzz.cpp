// Fuzz target: the client's response reader. The first input byte picks one
// of the client's eight operations, the rest is the HTTP body the proxy got
// back. TOPToSoapDomConvert::ReadResponse must either raise an error or leave
// a result of the operation's declared type, whose records are then read
// field by field as the window would. For the two list operations the reader
// without a tree and the tree reader must agree: the same error text, or the
// same records with the same sharing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>

#include "contract/IGlossixSrvc.h"
#include "contract/InvContext.h"
#include "contract/soap/OPToSoapDomConvert.h"

namespace {

using glossix::TypeInfo;
using glossix::TypeKind;
using glossix::Value;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ReadResponse result check failed: %s\n", what);
  std::abort();
}

// Checks that `v` holds a value of `type` and reads every field of its records.
void CheckValue(const Value& v, const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::Integer:
      if (!std::holds_alternative<int32_t>(v)) Fail("integer expected");
      break;
    case TypeKind::Boolean:
      if (!std::holds_alternative<bool>(v)) Fail("boolean expected");
      break;
    case TypeKind::String:
      if (!std::holds_alternative<std::string>(v)) Fail("8-bit string expected");
      break;
    case TypeKind::WideString:
      if (!std::holds_alternative<std::u16string>(v)) Fail("wide string expected");
      break;
    case TypeKind::Record: {
      const auto* record = std::get_if<glossix::RecordPtr>(&v);
      if (record == nullptr) Fail("record reference expected");
      if (!*record) break;
      if (!glossix::InheritsFrom(&(*record)->ClassType(), &type)) Fail("record of another class");
      for (const auto& field : (*record)->ClassType().fields) CheckValue(field.get(**record), *field.type);
      break;
    }
    case TypeKind::Array: {
      const auto* items = std::get_if<glossix::ValueArray>(&v);
      if (items == nullptr) Fail("array expected");
      for (const Value& item : *items) CheckValue(item, *type.elementType);
      break;
    }
  }
}

// A read's outcome as text: the error's class and message, or every value
// with each record numbered by its first appearance (so sharing shows).
std::string Describe(const Value& v, std::map<const glossix::TRemotable*, size_t>& seen) {
  if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* s = std::get_if<std::string>(&v)) return "'" + *s + "'";
  if (const auto* w = std::get_if<std::u16string>(&v)) {
    std::string out = "u'";
    for (char16_t c : *w) out += std::to_string(c) + ",";
    return out + "'";
  }
  if (const auto* r = std::get_if<glossix::RecordPtr>(&v)) {
    if (!*r) return "nil";
    auto [it, fresh] = seen.try_emplace(r->get(), seen.size());
    std::string out = (*r)->ClassType().name + "#" + std::to_string(it->second);
    if (!fresh) return out;
    out += "{";
    for (const auto& field : (*r)->ClassType().fields) out += field.name + "=" + Describe(field.get(**r), seen) + ";";
    return out + "}";
  }
  if (const auto* items = std::get_if<glossix::ValueArray>(&v)) {
    std::string out = "[";
    for (const Value& item : *items) out += Describe(item, seen) + ",";
    return out + "]";
  }
  return "none";
}

std::string ReadAndDescribe(std::string_view bytes, int method, bool direct) {
  const auto& intf = glossix::client::IGlossixServiceInfo();
  glossix::TOPToSoapDomConvert converter;
  converter.DirectRecordArrays = direct;
  glossix::TInvContext ctx(intf.methods[method]);
  try {
    converter.ReadResponse(bytes, intf, method, ctx);
  } catch (const std::exception& e) {
    return std::string("error ") + typeid(e).name() + ": " + e.what();
  }
  std::map<const glossix::TRemotable*, size_t> seen;
  return Describe(ctx.Result(), seen);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glossix::client::RegisterIGlossixSrvc();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& intf = glossix::client::IGlossixServiceInfo();
  const int method = data[0] % intf.methods.size();
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  if (intf.methods[method].result->kind == TypeKind::Array &&
      ReadAndDescribe(bytes, method, true) != ReadAndDescribe(bytes, method, false))
    Fail("the reader without a tree and the tree reader disagree");

  glossix::TOPToSoapDomConvert converter;
  glossix::TInvContext ctx(intf.methods[method]);
  try {
    converter.ReadResponse(bytes, intf, method, ctx);
  } catch (const std::exception&) {
    return 0;  // a raised error is a valid outcome; anything else escapes and crashes
  }
  CheckValue(ctx.Result(), *intf.methods[method].result);
  return 0;
}
