// TFbStatementCache: the prepared statements that a connection keeps from one
// call to the next, by statement text, so that a connection that outlives its
// calls prepares each statement once. Owned by the connection object
// (TFbDatabase), which drops what the cache gives back and what it holds
// before it detaches.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/service/FbQuery.h"

namespace glossix::service {

class TFbStatementCache {
 public:
  // Keeps at most `limit` statements; the oldest one goes first.
  explicit TFbStatementCache(size_t limit) : limit_(limit) {}

  // A kept statement of this text (taken out of the cache), or none.
  std::unique_ptr<TFbPrepared> Take(const std::string& text);
  // Keeps `statement`, prepared from `text` and without an open cursor.
  // Answers the statement that is no longer kept (the oldest one when the
  // cache is full, or `statement` itself when it cannot be kept), for the
  // connection to drop.
  std::unique_ptr<TFbPrepared> Keep(const std::string& text, std::unique_ptr<TFbPrepared> statement) noexcept;
  using Entries = std::vector<std::pair<std::string, std::unique_ptr<TFbPrepared>>>;
  // Takes every kept statement out (text and statement), for the connection to drop.
  Entries TakeAll() noexcept;
  size_t Size() const { return entries_.size(); }

 private:
  size_t limit_;
  Entries entries_;
};

}  // namespace glossix::service
