// Error classes of the SOAP runtime. Every error carries its message as 8-bit
// text (bytes in the host code page); ClassName() names the kind of error for
// error pages and for the client's display.
#pragma once

#include <stdexcept>
#include <string>

namespace glossix {

struct TypeInfo;

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  virtual const char* ClassName() const { return "Exception"; }
};

// An operation abandoned on purpose; the client never shows it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  const char* ClassName() const override { return "EAbort"; }
};

// Errors while writing or reading a SOAP message.
class ESOAPDomConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "ESOAPDomConvertError"; }
};

// Bytes that are not well-formed XML.
class EDOMParseError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDOMParseError"; }
};

// Text that is not a valid value of its type.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConvertError"; }
};

// A SOAP fault: raised by the client when a response carries one, and by the
// server for errors that travel with a fault code of their own.
class ERemotableException : public Exception {
 public:
  explicit ERemotableException(const std::string& message, std::string faultCode = "",
                               std::string faultActor = "")
      : Exception(message), faultCode_(std::move(faultCode)), faultActor_(std::move(faultActor)) {}
  const char* ClassName() const override { return "ERemotableException"; }

  const std::string& FaultCode() const { return faultCode_; }
  const std::string& FaultActor() const { return faultActor_; }
  const std::string& FaultDetail() const { return faultDetail_; }
  void SetFaultCode(std::string v) { faultCode_ = std::move(v); }
  void SetFaultActor(std::string v) { faultActor_ = std::move(v); }
  void SetFaultDetail(std::string v) { faultDetail_ = std::move(v); }

  // The registered type of this error class (for the fault's detail element).
  virtual const TypeInfo& ClassType() const;

 private:
  std::string faultCode_;
  std::string faultActor_;
  std::string faultDetail_;
};

// The description of ERemotableException as a remotable type.
const TypeInfo& TypeERemotableException();

// Transport errors of the client; carries the HTTP status code (0 for none).
class ESOAPHTTPException : public Exception {
 public:
  ESOAPHTTPException(const std::string& message, int statusCode = 0)
      : Exception(message), statusCode_(statusCode) {}
  const char* ClassName() const override { return "ESOAPHTTPException"; }
  int StatusCode() const { return statusCode_; }

 private:
  int statusCode_;
};

// A call that the service refuses to run for its caller, before any of its
// work: `SignInNeeded()` when nobody is signed in (answered 401 with a
// challenge for `Realm()`), else the signed-in user may not call it (403).
class ECallRefused : public Exception {
 public:
  ECallRefused(const std::string& message, bool signInNeeded, std::string realm)
      : Exception(message), signInNeeded_(signInNeeded), realm_(std::move(realm)) {}
  const char* ClassName() const override { return "ECallRefused"; }
  bool SignInNeeded() const { return signInNeeded_; }
  const std::string& Realm() const { return realm_; }

 private:
  bool signInNeeded_;
  std::string realm_;
};

// Message text of any caught error: what() for std::exception, empty otherwise.
std::string ErrorMessage(const std::exception& e);
// Class name of a caught error, for error pages.
std::string ErrorClassName(const std::exception& e);

}  // namespace glossix
