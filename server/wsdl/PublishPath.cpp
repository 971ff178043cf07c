/*
 * Splits a publisher path into its last segment and the segment before it.
 */
#include "server/wsdl/PublishPath.h"

namespace glossix::web {

PublishPath SplitPublishPath(std::string path) {
  // Only one trailing slash is dropped: "/wsdl/IFoo/" gives last "IFoo" and previous "wsdl".
  if (!path.empty() && path.back() == '/') path.pop_back();
  PublishPath result;
  const size_t lastSlash = path.rfind('/');
  result.last = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
  // A slash at position 0 means a single segment, as in "/wsdl", so previous stays empty.
  if (lastSlash != std::string::npos && lastSlash > 0) {
    const size_t before = path.rfind('/', lastSlash - 1);
    const size_t begin = before == std::string::npos ? 0 : before + 1;
    result.previous = path.substr(begin, lastSlash - begin);
  }
  return result;
}

}  // namespace glossix::web
