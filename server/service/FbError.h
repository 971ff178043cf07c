// Errors of the Firebird client library. A failure status vector becomes an
// EDatabaseError whose message is the database's own text, with the first
// error code beside it; this is the one place where status vectors are
// translated.
#pragma once

#include "contract/Errors.h"
#include "server/service/FbClient.h"

namespace glossix::service {

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(const std::string& message, ISC_STATUS code = 0, bool connectionLost = false)
      : Exception(message), code_(code), connectionLost_(connectionLost) {}
  const char* ClassName() const override { return "EDatabaseError"; }

  // The first error code of the status vector (isc_...); 0 when unknown.
  ISC_STATUS Code() const { return code_; }
  // True when the status says the attachment itself is gone (network error,
  // server or database shut down, connection lost): a new attach may succeed
  // where this one cannot go on.
  bool ConnectionLost() const { return connectionLost_; }

 private:
  ISC_STATUS code_;
  bool connectionLost_;
};

// The message of a failure status: the library's lines one after another,
// each later line preceded by CR LF unless the text so far ends with LF, and
// one final full stop removed. The SQL code is not part of it.
std::string StatusMessage(const FbClientApi& api, const ISC_STATUS* status);

// Whether any error code of the failure status says the attachment is gone.
bool StatusSaysConnectionLost(const ISC_STATUS* status);

// Throws EDatabaseError with StatusMessage when `status` reports a failure.
void CheckStatus(const FbClientApi& api, const ISC_STATUS* status);

}  // namespace glossix::service
