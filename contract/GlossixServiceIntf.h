// The server's declaration of the dictionary contract (unit GlossixServiceIntf):
// the records with 8-bit text fields, the service interface and its run-time
// description. The XML names all derive from this unit's name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contract/InvContext.h"
#include "contract/Rtti.h"

namespace glossix::server {

class TGroup : public TRemotable {
 public:
  int32_t id = 0;
  std::string group;
  const TypeInfo& ClassType() const override;
};

class TExpression : public TRemotable {
 public:
  int32_t id = 0;
  int32_t gid = 0;
  std::string lang;
  std::string value;
  const TypeInfo& ClassType() const override;
};

using TGroupPtr = std::shared_ptr<TGroup>;
using TExpressionPtr = std::shared_ptr<TExpression>;
using TArrayOfGroup = std::vector<TGroupPtr>;
using TArrayOfExpression = std::vector<TExpressionPtr>;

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
  virtual TArrayOfExpression getWordsByGroupId(int32_t gid, const std::string& lang) = 0;
  virtual bool deleteWord(int32_t id, const std::string& lang) = 0;
};

inline constexpr const char* kIGlossixServiceGuid = "{586FA768-01B9-4EBE-A766-F2AF8F57F737}";

const TypeInfo& TypeTGroup();
const TypeInfo& TypeTExpression();
const TypeInfo& TypeTArrayOfGroup();
const TypeInfo& TypeTArrayOfExpression();
const InterfaceInfo& IGlossixServiceInfo();

// Enters IGlossixService into the interface registry with every text empty,
// so its namespace is derived. Records and arrays are registered on first use.
void RegisterGlossixServiceIntf();

// Calls the operation named `operation` (see GlossixOperations.h) of `service`
// with the arguments of `ctx` and stores the result in `ctx`; an unknown name
// leaves `ctx` as it is.
void InvokeGlossixService(IGlossixService& service, std::string_view operation, TInvContext& ctx);

}  // namespace glossix::server
