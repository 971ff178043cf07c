// Error classes of the web front: request decoding and path mask errors, and
// failures of the CGI input itself. Each carries its exact message text.
#pragma once

#include <string>

#include "contract/Errors.h"

namespace glossix::web {

// A request or routing text the web front cannot use (URL decoding, masks).
class EWebBrokerException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EWebBrokerException"; }
};

// Standard input or output of the CGI process failed.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EInOutError"; }
};

// The announced body is longer than the request size limit; nothing of it was read.
class ERequestTooLarge : public Exception {
 public:
  ERequestTooLarge(long long contentLength, long long limit)
      : Exception("Request body of " + std::to_string(contentLength) + " bytes exceeds the limit of " +
                  std::to_string(limit) + " bytes"),
        limit_(limit) {}
  const char* ClassName() const override { return "ERequestTooLarge"; }
  long long Limit() const { return limit_; }

 private:
  long long limit_;
};

// Fewer bytes than announced arrived ("Stream read error").
class EReadError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EReadError"; }
};

// A byte count that cannot be used ("Stream write error").
class EWriteError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EWriteError"; }
};

// A multipart/related request that cannot be taken apart.
class EMimeError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EMimeError"; }
};

// Binding a SOAP call to a registered interface and class failed.
class EInvokeBindingError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EInvokeBindingError"; }
};

}  // namespace glossix::web
