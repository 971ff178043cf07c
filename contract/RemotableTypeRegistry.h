// The type registry: namespace and XML name of every record, array and scalar
// type that messages and documents use. One instance per program
// (RemTypeRegistry()); every call takes the registry's lock.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/Rtti.h"

namespace glossix {

enum class MultiRefOption { Default, Always, Never };

struct TypeEntry {
  const TypeInfo* type = nullptr;
  std::string namespaceURI;
  std::string xmlName;
  std::string externalName;
  bool isScalar = false;
  MultiRefOption multiRef = MultiRefOption::Default;
};

class TRemotableTypeRegistry {
 public:
  // Creates the registry with the platform's scalar types already entered.
  TRemotableTypeRegistry();
  TRemotableTypeRegistry(const TRemotableTypeRegistry&) = delete;
  TRemotableTypeRegistry& operator=(const TRemotableTypeRegistry&) = delete;

  void SetAppPrefix(std::string prefix);
  void SetAutoRegister(bool on);

  void AddRecordType(const TypeInfo& cls, const std::string& namespaceURI, const std::string& xmlName,
                     const std::string& externalName = "", bool isScalar = false,
                     MultiRefOption multiRef = MultiRefOption::Default);
  void AddArrayType(const TypeInfo& type, const std::string& namespaceURI, const std::string& xmlName,
                    const std::string& externalName = "");

  // Namespace and XML name of a type (the first entry for it), registering the
  // type with derived defaults when it is missing and auto-registration is on.
  // A record class with an external name answers that name instead.
  std::optional<std::pair<std::string, std::string>> XmlNameOf(const TypeInfo& type);
  // The registered type whose namespace and XML name equal the given ones exactly.
  const TypeInfo* TypeByXmlName(const std::string& namespaceURI, const std::string& xmlName) const;
  // Copies of the entries, in registration order.
  std::vector<TypeEntry> Entries() const;

 private:
  const TypeEntry* FindEntry(const TypeInfo& type) const;

  mutable std::recursive_mutex lock_;
  std::string appPrefix_;
  bool autoRegister_ = true;
  std::vector<TypeEntry> entries_;
};

TRemotableTypeRegistry& RemTypeRegistry();

}  // namespace glossix
