// The request of one HTTP exchange in CGI form: method type, body, the 29
// request variables read by name from its environment (the CGI process's, or
// a FastCGI request's parameters), and the query fields. Built once per
// request by its transport.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/http/CgiEnvironment.h"

namespace glossix::web {

enum TMethodType { mtAny, mtGet, mtPut, mtPost, mtHead };

// Indexes of the request variables.
enum RequestVariable {
  rvMethod = 0, rvProtocolVersion = 1, rvURL = 2, rvQuery = 3, rvPathInfo = 4,
  rvPathTranslated = 5, rvCacheControl = 6, rvDate = 7, rvAccept = 8, rvFrom = 9,
  rvHost = 10, rvIfModifiedSince = 11, rvReferer = 12, rvUserAgent = 13,
  rvContentEncoding = 14, rvContentType = 15, rvContentLength = 16, rvContentVersion = 17,
  rvDerivedFrom = 18, rvExpires = 19, rvTitle = 20, rvRemoteAddr = 21, rvRemoteHost = 22,
  rvScriptName = 23, rvServerPort = 24, rvContent = 25, rvConnection = 26, rvCookie = 27,
  rvAuthorization = 28
};

// Where the body comes from: reads up to `n` bytes, answering how many arrived (0 at the end).
using ByteReader = std::function<size_t(char* buffer, size_t n)>;

class TCGIRequest {
 public:
  // Sets the method type and reads the body (content length rules). With
  // `maxContentLength` at 0 or above, a content length beyond it raises
  // ERequestTooLarge before a byte of the body is read.
  TCGIRequest(CgiEnvironment env, ByteReader input, long long maxContentLength = -1);

  TMethodType MethodType() const { return methodType_; }
  // Variable by index, as text and as integer (-1 when empty or not a number).
  std::string GetStringVariable(int index) const;
  long long GetIntegerVariable(int index) const;
  // Lookup by name; an empty or absent HTTP_<NAME> falls back to <NAME>
  // (a header's name to the web server's name for it), nothing else does.
  std::string GetFieldByName(const std::string& name) const;

  const std::string& Content() const { return content_; }
  // Reads up to n more bytes from the client; 0 at the end of input.
  size_t ReadClient(char* buffer, size_t n);

  std::string PathInfo() const { return GetStringVariable(rvPathInfo); }
  std::string ScriptName() const { return GetStringVariable(rvScriptName); }
  std::string Host() const { return GetStringVariable(rvHost); }
  long long ServerPort() const { return GetIntegerVariable(rvServerPort); }
  std::string ContentType() const { return GetStringVariable(rvContentType); }
  long long ContentLength() const { return GetIntegerVariable(rvContentLength); }
  std::string Query() const { return GetStringVariable(rvQuery); }
  // The user the web server signed in ("" when none) and the client's
  // address: the variables REMOTE_USER and REMOTE_ADDR under exactly these
  // names, never a request header's HTTP_ variable.
  std::string RemoteUser() const { return env_.GetExact("REMOTE_USER").value_or(""); }
  std::string RemoteAddress() const { return env_.GetExact("REMOTE_ADDR").value_or(""); }

  // Query fields ("name=value"), built on first use; raises the URL decoding
  // errors (once; the fields decoded before the error stay).
  const std::vector<std::string>& QueryFields();
  // Value of the first query field whose name equals `name` without regard to case; "" when none.
  std::string QueryFieldValue(const std::string& name);

 private:
  CgiEnvironment env_;
  ByteReader input_;
  TMethodType methodType_ = mtAny;
  std::string content_;
  std::vector<std::string> queryFields_;
  bool queryBuilt_ = false;
};

// URL-decodes one query field; raises the two decoding errors.
std::string DecodeUrlField(const std::string& field);

}  // namespace glossix::web
