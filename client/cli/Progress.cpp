/*
 * Builds the text of the import's progress line and redraws it in place on a stream. ProgressLine
 * formats the bar, the count, the rate and the time left. ProgressBar::Update feeds it this run's
 * finished lines plus those counted done before the run, timed from the bar's construction. Clear
 * erases the line only if Update drew one.
 */
#include "client/cli/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace glossix::cli {

std::string ProgressLine(size_t done, size_t total, size_t recent, double seconds) {
  constexpr size_t kWidth = 24;
  // With a total of 0 the bar shows full; for example, 450 done of 1000 gives 450*24/1000 = 10 '#'
  // and 14 '.'.
  const size_t filled = total == 0 ? kWidth : std::min(kWidth, done * kWidth / total);
  std::string line = "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "]  " +
                     std::to_string(done) + "/" + std::to_string(total) + " lines";
  if (recent == 0 || seconds <= 0) return line + "  --:-- left";
  const double rate = static_cast<double>(recent) / seconds;
  char text[64];
  std::snprintf(text, sizeof text, "  %.1f/s", rate);
  line += text;
  // The rate counts only this run's lines (Update passes tasksDone as `recent`); for example, 450
  // lines in 12 s is 37.5/s, and 550 lines left take lround(14.67) = 15 s, shown as 0:15.
  const long left = std::lround(static_cast<double>(total > done ? total - done : 0) / rate);
  std::snprintf(text, sizeof text, "  %ld:%02ld left", left / 60, left % 60);
  return line + text;
}

ProgressBar::ProgressBar(std::FILE* out, bool enabled, size_t total, size_t alreadyDone)
    : out_(out), enabled_(enabled), total_(total), alreadyDone_(alreadyDone) {}

void ProgressBar::Update(size_t tasksDone) {
  if (!enabled_) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::string line = ProgressLine(alreadyDone_ + tasksDone, total_, tasksDone, seconds);
  std::fprintf(out_, "\r%s\033[K", line.c_str());
  std::fflush(out_);
  drawn_ = true;
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  drawn_ = false;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace glossix::cli
