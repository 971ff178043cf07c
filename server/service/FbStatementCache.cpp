#include "server/service/FbStatementCache.h"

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

void TFbStatementCache::Keep(const std::string& text, std::unique_ptr<TFbPrepared> statement) noexcept {
  if (!statement || limit_ == 0) return;
  try {
    if (entries_.size() >= limit_) entries_.erase(entries_.begin());
    entries_.emplace_back(text, std::move(statement));
  } catch (...) {
    // Not kept: the statement is dropped and prepared again next time.
  }
}

}  // namespace glossix::service
