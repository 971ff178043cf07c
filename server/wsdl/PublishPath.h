// The path rule of the WSDL publisher: what it answers is chosen by the last
// segment of the path and the one before it.
#pragma once

#include <string>

namespace glossix::web {

struct PublishPath {
  std::string last;      // "wsdl", "admin", a port type name, ...
  std::string previous;  // the segment before `last`; empty when there is none
};

// The last two segments of `pathInfo` after one trailing "/" is dropped; both
// compare exactly (no case folding, no decoding).
PublishPath SplitPublishPath(std::string pathInfo);

}  // namespace glossix::web
