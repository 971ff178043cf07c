// A set of options named by an enumeration whose values run from 0 to
// Count - 1: the converter's and the HTTP transport's option sets.
#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>

namespace glossix {

template <class Option, size_t Count>
class OptionSet {
 public:
  OptionSet() = default;
  OptionSet(std::initializer_list<Option> options) {
    for (auto o : options) bits_.set(o);
  }
  bool Has(Option o) const { return bits_.test(o); }
  void Set(Option o, bool on = true) { bits_.set(o, on); }
  bool operator==(const OptionSet&) const = default;

 private:
  std::bitset<Count> bits_;
};

}  // namespace glossix
