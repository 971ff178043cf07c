// Helpers that build the run-time descriptions of record classes and arrays
// from member pointers, and convert typed arrays to and from values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contract/Rtti.h"
#include "contract/Scalars.h"

namespace glossix {

// The accessors static_cast the record to R, so the field belongs only in R's description. The
// setter needs an int32_t value, otherwise std::get throws std::bad_variant_access.
template <class R>
FieldInfo IntegerField(const char* name, int32_t R::*member) {
  return {name, &TypeInteger(),
          [member](const TRemotable& r) { return Value{static_cast<const R&>(r).*member}; },
          [member](TRemotable& r, const Value& v) { static_cast<R&>(r).*member = std::get<int32_t>(v); }};
}

// Same pattern for 8-bit text; the value must hold std::string.
template <class R>
FieldInfo StringField(const char* name, std::string R::*member) {
  return {name, &TypeString(),
          [member](const TRemotable& r) { return Value{static_cast<const R&>(r).*member}; },
          [member](TRemotable& r, const Value& v) { static_cast<R&>(r).*member = std::get<std::string>(v); }};
}

// Same pattern for UTF-16 text; the value must hold std::u16string.
template <class R>
FieldInfo WideStringField(const char* name, std::u16string R::*member) {
  return {name, &TypeWideString(),
          [member](const TRemotable& r) { return Value{static_cast<const R&>(r).*member}; },
          [member](TRemotable& r, const Value& v) { static_cast<R&>(r).*member = std::get<std::u16string>(v); }};
}

// create makes a default-constructed R behind a shared reference. parent and isRemotableException
// stay at their defaults.
template <class R>
TypeInfo MakeRecordType(const char* name, const char* unit, std::vector<FieldInfo> fields) {
  TypeInfo t;
  t.kind = TypeKind::Record;
  t.name = name;
  t.unitName = unit;
  t.fields = std::move(fields);
  t.create = [] { return RecordPtr(std::make_shared<R>()); };
  return t;
}

// The element description is kept by address, so it must outlive the array description.
inline TypeInfo MakeArrayType(const char* name, const char* unit, const TypeInfo& element) {
  TypeInfo t;
  t.kind = TypeKind::Array;
  t.name = name;
  t.unitName = unit;
  t.elementType = &element;
  return t;
}

template <class R>
Value ToValueArray(const std::vector<std::shared_ptr<R>>& items) {
  ValueArray out;
  out.reserve(items.size());
  for (const auto& item : items) out.emplace_back(RecordPtr(item));
  return Value{std::move(out)};
}

// Entries that are no record, or a record of another class, become empty references.
template <class R>
std::vector<std::shared_ptr<R>> FromValueArray(const Value& v) {
  std::vector<std::shared_ptr<R>> out;
  // A value that is not an array gives an empty vector.
  if (const auto* items = std::get_if<ValueArray>(&v)) {
    out.reserve(items->size());
    for (const Value& item : *items) {
      const auto* rec = std::get_if<RecordPtr>(&item);
      out.push_back(rec ? std::dynamic_pointer_cast<R>(*rec) : nullptr);
    }
  }
  return out;
}

template <class R>
std::shared_ptr<R> FromValueRecord(const Value& v) {
  const auto* rec = std::get_if<RecordPtr>(&v);
  return rec ? std::dynamic_pointer_cast<R>(*rec) : nullptr;
}

}  // namespace glossix
