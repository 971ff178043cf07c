// An in-memory request body read the way a pipe hands standard input over:
// in pieces of at most `piece` bytes, counting what was taken. Header-only,
// so that the fuzz targets use it too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace glossix::test {

class PieceReader {
 public:
  explicit PieceReader(std::string_view input, size_t piece = 4096) : input_(input), piece_(piece) {}

  // A byte reader over this object (which must outlive it).
  std::function<size_t(char* buffer, size_t n)> Reader() {
    return [this](char* buffer, size_t n) {
      const size_t k = std::min({n, piece_, input_.size() - taken_});
      input_.copy(buffer, k, taken_);
      taken_ += k;
      return k;
    };
  }
  size_t Taken() const { return taken_; }

 private:
  std::string_view input_;
  size_t piece_;
  size_t taken_ = 0;
};

}  // namespace glossix::test
