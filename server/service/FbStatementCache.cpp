/*
 * Holds kept statements as (text, statement) pairs in one vector, in the order they were kept, so
 * the front is always the oldest: Take moves a match out, Keep appends and evicts the front at the
 * limit, and TakeAll empties the vector.
 */
#include "server/service/FbStatementCache.h"

#include <utility>

namespace glossix::service {

std::unique_ptr<TFbPrepared> TFbStatementCache::Take(const std::string& text) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == text) {
      std::unique_ptr<TFbPrepared> statement = std::move(it->second);
      entries_.erase(it);
      return statement;
    }
  }
  return nullptr;
}

std::unique_ptr<TFbPrepared> TFbStatementCache::Keep(const std::string& text,
                                                     std::unique_ptr<TFbPrepared> statement) noexcept {
  if (!statement || limit_ == 0) return statement;
  try {
    // Reserved before anything is removed, so the vector's growth cannot fail after the oldest is
    // out; with limit 2 holding A and B, keeping C answers A and leaves B, C.
    entries_.reserve(limit_);
    std::unique_ptr<TFbPrepared> oldest;
    if (entries_.size() >= limit_) {
      oldest = std::move(entries_.front().second);
      entries_.erase(entries_.begin());
    }
    entries_.emplace_back(text, std::move(statement));
    return oldest;
  } catch (...) {
    // Not kept (no memory for the text): dropped, and prepared again next time.
    return statement;
  }
}

TFbStatementCache::Entries TFbStatementCache::TakeAll() noexcept { return std::exchange(entries_, {}); }

}  // namespace glossix::service
