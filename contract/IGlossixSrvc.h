// The client's declaration of the dictionary contract (unit IGlossixSrvc): the
// records with UTF-16 text fields, the service interface in the client's
// operation order, and its explicit registration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contract/GlossixOperations.h"
#include "contract/Rtti.h"

namespace glossix::client {

class TGroup : public TRemotable {
 public:
  int32_t id = 0;
  std::u16string group;
  const TypeInfo& ClassType() const override;
};

class TExpression : public TRemotable {
 public:
  int32_t id = 0;
  int32_t gid = 0;
  std::u16string lang;
  std::u16string value;
  const TypeInfo& ClassType() const override;
};

using TGroupPtr = std::shared_ptr<TGroup>;
using TExpressionPtr = std::shared_ptr<TExpression>;
using TArrayOfGroup = std::vector<TGroupPtr>;
using TArrayOfExpression = std::vector<TExpressionPtr>;

// Records that a call returns belong to the caller. Calls raise the errors of
// the transport and of the message reader.
class IGlossixService {
 public:
  virtual ~IGlossixService() = default;
  virtual TGroupPtr addGroup(const std::u16string& name) = 0;
  virtual TGroupPtr modifyGroup(int32_t id, const std::u16string& name) = 0;
  virtual TExpressionPtr addExpression(int32_t id, const std::string& lang, int32_t gid,
                                       const std::u16string& expression) = 0;
  virtual TExpressionPtr modifyExpression(int32_t id, const std::string& lang, int32_t gid,
                                          const std::u16string& expression) = 0;
  virtual TArrayOfGroup getGroups() = 0;
  virtual TExpressionPtr getWordById(int32_t id, const std::string& lang) = 0;
  virtual bool deleteWord(int32_t id, const std::string& lang) = 0;
  virtual TArrayOfExpression getWordsByGroupId(int32_t gid, const std::string& lang) = 0;
};

inline constexpr const char* kIGlossixServiceGuid = "{D34D3D87-06C5-D036-32C2-0D073ED89B81}";
inline constexpr const char* kGlossixServiceNamespace = "urn:GlossixServiceIntf-IGlossixService";
inline constexpr const char* kGlossixTypesNamespace = "urn:GlossixServiceIntf";

const TypeInfo& TypeTGroup();
const TypeInfo& TypeTExpression();
const TypeInfo& TypeTArrayOfGroup();
const TypeInfo& TypeTArrayOfExpression();
const InterfaceInfo& IGlossixServiceInfo();

// Operation indexes in the client's declaration order, from the operation table.
enum GlossixOperation {
  opAddGroup = ClientOperationIndex("addGroup"),
  opModifyGroup = ClientOperationIndex("modifyGroup"),
  opAddExpression = ClientOperationIndex("addExpression"),
  opModifyExpression = ClientOperationIndex("modifyExpression"),
  opGetGroups = ClientOperationIndex("getGroups"),
  opGetWordById = ClientOperationIndex("getWordById"),
  opDeleteWord = ClientOperationIndex("deleteWord"),
  opGetWordsByGroupId = ClientOperationIndex("getWordsByGroupId"),
};

// The client's registrations, in their order: interface with namespace and
// "utf-8", action pattern, TGroup, TArrayOfGroup, TExpression, TArrayOfExpression.
void RegisterIGlossixSrvc();

}  // namespace glossix::client
