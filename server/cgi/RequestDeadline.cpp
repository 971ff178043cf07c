/*
 * A watchdog thread ends the process with kDeadlineExitStatus unless the object is destroyed
 * within the given seconds; destruction sets done_ and joins the thread.
 */
#include "server/cgi/RequestDeadline.h"

#include <unistd.h>

#include <chrono>
#include <string>

namespace glossix::web {

RequestDeadline::RequestDeadline(long long seconds) {
  // Zero or less starts no timer, and the destructor then finds nothing to join.
  if (seconds <= 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  timer_ = std::thread([this, end, seconds] {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate makes early or spurious wakeups recheck done_.
    if (changed_.wait_until(lock, end, [this] { return done_; })) return;
    // Whatever the request thread holds or is writing, the process ends here.
    const std::string line =
        "glossixServer: no answer within the request deadline of " + std::to_string(seconds) + " s; exiting\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    _exit(kDeadlineExitStatus);
  });
}

RequestDeadline::~RequestDeadline() {
  if (!timer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  changed_.notify_one();
  timer_.join();
}

}  // namespace glossix::web
