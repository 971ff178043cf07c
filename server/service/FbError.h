// Errors of the Firebird client library. A failure status vector becomes an
// EDatabaseError whose message is the database's own text and whose code is
// the vector's first error code (isc_io_error, isc_unique_key_violation, ...),
// so that kinds of failure can be told apart without matching text; this is
// the one place where status vectors are translated.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "contract/Errors.h"
#include "server/service/FbClient.h"

namespace glossix::service {

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(std::string message, int64_t errorCode = 0, bool connectionLost = false)
      : Exception(std::move(message)), errorCode_(errorCode), connectionLost_(connectionLost) {}
  const char* ClassName() const override { return "EDatabaseError"; }
  // The database's error code (an isc_ constant of ibase.h); 0 when unknown.
  int64_t ErrorCode() const { return errorCode_; }
  // True when the status says the attachment itself is gone (network error,
  // server or database shut down, connection lost): a new attach may succeed
  // where this one cannot go on.
  bool ConnectionLost() const { return connectionLost_; }

 private:
  int64_t errorCode_;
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
