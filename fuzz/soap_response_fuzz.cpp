// Fuzz target: the client's response reader. The first input byte picks one
// of the client's eight operations, the rest is the HTTP body the proxy got
// back. TOPToSoapDomConvert::ReadResponse must either raise an error or leave
// a result of the operation's declared type, whose records are then read
// field by field as the window would.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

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
