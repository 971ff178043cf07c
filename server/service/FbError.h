// Errors of the Firebird client library. A failure status vector becomes an
// EDatabaseError whose message is the database's own text; this is the one
// place where status vectors are translated.
#pragma once

#include "contract/Errors.h"
#include "server/service/FbClient.h"

namespace glossix::service {

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDatabaseError"; }
};

// The message of a failure status: the library's lines one after another,
// each later line preceded by CR LF unless the text so far ends with LF, and
// one final full stop removed. The SQL code is not part of it.
std::string StatusMessage(const FbClientApi& api, const ISC_STATUS* status);

// Throws EDatabaseError with StatusMessage when `status` reports a failure.
void CheckStatus(const FbClientApi& api, const ISC_STATUS* status);

}  // namespace glossix::service
