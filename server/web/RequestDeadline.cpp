#include "server/web/RequestDeadline.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace glossix::web {
namespace {

using Clock = std::chrono::steady_clock;

// The process's timer thread. Arming and disarming only take the lock: the
// thread sleeps until the end it last saw and then looks again, so a later
// end needs no wake-up; only a thread idle without any end, or one asleep
// past the new end, is woken.
class DeadlineWatch {
 public:
  static DeadlineWatch& OfProcess() {
    // Never destroyed: the thread may still wait on it while the process exits.
    static DeadlineWatch* watch = new DeadlineWatch;
    return *watch;
  }

  void Arm(long long seconds, const EngineRecovery* recovery) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    const bool wake = idle_ || end < end_;
    armed_ = true;
    seconds_ = seconds;
    recovery_ = recovery;
    end_ = end;
    if (wake) changed_.notify_one();
  }

  void Disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!armed_) {
        idle_ = true;
        changed_.wait(lock);
        idle_ = false;
        continue;
      }
      if (Clock::now() >= end_) Expire(seconds_, recovery_);
      changed_.wait_until(lock, end_);
    }
  }

  // Whatever the request thread holds or is writing, the process ends here.
  [[noreturn]] static void Expire(long long seconds, const EngineRecovery* recovery) {
    const std::string line =
        "glossixServer: no answer within the request deadline of " + std::to_string(seconds) + " s; exiting\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    if (recovery && DatabaseWork::Underway()) StartRecoveryWindow(*recovery);
    _exit(kDeadlineExitStatus);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool idle_ = false;  // the thread waits without an end
  bool armed_ = false;
  long long seconds_ = 0;
  const EngineRecovery* recovery_ = nullptr;
  Clock::time_point end_;  // the thread sleeps until this at the latest
};

}  // namespace

RequestDeadline::RequestDeadline(long long seconds, const EngineRecovery* recovery) {
  if (seconds <= 0) return;
  DeadlineWatch::OfProcess().Arm(seconds, recovery);
  armed_ = true;
}

RequestDeadline::~RequestDeadline() {
  if (armed_) DeadlineWatch::OfProcess().Disarm();
}

}  // namespace glossix::web
