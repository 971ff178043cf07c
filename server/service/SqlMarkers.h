// Named parameter markers (":ID") of a statement text, turned into the
// client library's positional markers ("?") before the statement is prepared.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace glossix::service {

struct PositionalSql {
  std::string text;                  // the statement with every named marker replaced by "?"
  std::vector<std::string> markers;  // the marker names in the order they stand (repeats kept)
};

// A marker is a colon followed by a letter or "_" and then letters, digits,
// "_" or "$". Colons inside quoted text ('...' or "...") and inside comments
// (-- to the end of the line, /* ... */) are left alone.
PositionalSql ToPositionalMarkers(std::string_view sql);

}  // namespace glossix::service
