// The progress bar of an import: one line on standard error, redrawn in place,
// and only when standard error is a terminal (a log file gets no bar).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace glossix::cli {

// "[#########...........]  450/1000 lines  37.5/s  0:14 left": lines done of
// `total`, the rate of `recent` lines over `seconds`, and the time the rest
// takes at that rate ("--:--" before there is a rate).
std::string ProgressLine(size_t done, size_t total, size_t recent, double seconds);

class ProgressBar {
 public:
  // Draws on `out` when `enabled`; `total` lines of which `alreadyDone` need no call.
  ProgressBar(std::FILE* out, bool enabled, size_t total, size_t alreadyDone);
  // Redraws with `tasksDone` more lines done.
  void Update(size_t tasksDone);
  // Removes the bar, leaving the cursor at the start of an empty line.
  void Clear();

 private:
  std::FILE* out_;
  bool enabled_;
  size_t total_;
  size_t alreadyDone_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool drawn_ = false;
};

// Whether `stream` is a terminal.
bool IsTerminal(std::FILE* stream);

}  // namespace glossix::cli
