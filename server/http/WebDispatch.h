// Auto-dispatching components of the web module: each has a method type and
// a path mask and handles the requests that match them.
#pragma once

#include <string>

#include "server/http/CGIRequest.h"
#include "server/http/CGIResponse.h"

namespace glossix::web {


class IWebDispatch {
 public:
  virtual ~IWebDispatch() = default;
  virtual bool Enabled() const { return true; }
  virtual TMethodType MethodType() const = 0;
  virtual std::string PathInfo() const = 0;  // the mask text, as set ("soap*")
  // Handles the request; answers whether it did.
  virtual bool DispatchRequest(TCGIRequest& request, TCGIResponse& response) = 0;
};

// The mask of a PathInfo text: backslashes become "/", and "/" is put in front when missing.
std::string MakePathMask(const std::string& pathInfo);
// Whole-path match of a mask ("*", "?", sets) without regard to case of A-Z;
// raises "'%s' is an invalid mask at (%d)" for an invalid mask.
bool MatchesMask(const std::string& path, const std::string& mask);

}  // namespace glossix::web
