#include "client/cli/ImportRunner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "client/cli/TerminalText.h"
#include "contract/Errors.h"

namespace glossix::cli {

namespace {

// Thrown by a step the server answered without storing anything.
struct StepRefused {
  std::string reason;
};

std::string RowName(int32_t id, const std::string& lang) { return "id " + std::to_string(id) + " " + lang; }

// The service's answer to a request body over its size limit: a fault of the
// one line whose text made the request that long. Every other HTTP status
// (404, 401, 502 ...) would meet every line alike, so it stops the run.
constexpr int kRequestTooLarge = 413;

// One step; answers the id of the row it stored.
int32_t RunStep(client::IGlossixService& service, const ImportStep& step, int32_t previousId) {
  const int32_t id = step.id == kIdOfPreviousStep ? previousId : step.id;
  if (step.op == ImportStep::kAdd) {
    client::TExpressionPtr added = service.addExpression(id, step.lang, step.gid, WireFromUtf8(step.text));
    if (!added)
      throw StepRefused{"the server stored no row " + (id < 0 ? step.lang : RowName(id, step.lang)) +
                        " (its operation log has the reason)"};
    return added->id;
  }
  client::TExpressionPtr changed = service.modifyExpression(id, step.lang, step.gid, WireFromUtf8(step.text));
  if (!changed) throw StepRefused{"the server changed no row " + RowName(id, step.lang)};
  return id;
}

}  // namespace

RunResult RunImport(const std::vector<ImportTask>& tasks, int jobs, const ServiceFactory& connect,
                    const std::function<void(size_t done)>& tick) {
  RunResult result;
  result.outcomes.resize(tasks.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::atomic<size_t> done{0};
  std::mutex abortMutex;
  std::mutex finishedMutex;
  std::condition_variable finishedChanged;
  size_t finished = 0;

  const auto work = [&] {
    std::shared_ptr<client::IGlossixService> service;
    try {
      service = connect();
    } catch (const std::exception& e) {
      std::lock_guard lock(abortMutex);
      if (result.abortReason.empty()) result.abortReason = MessageLine(e.what());
      stop = true;
      return;
    }
    for (size_t i; !stop && (i = next++) < tasks.size();) {
      TaskOutcome& outcome = result.outcomes[i];
      int32_t id = -1;
      try {
        for (const ImportStep& step : tasks[i].steps) {
          id = RunStep(*service, step, id);
        }
        outcome.state = TaskOutcome::kDone;
      } catch (const StepRefused& refused) {
        outcome = {TaskOutcome::kFailed, refused.reason};
      } catch (const ERemotableException& e) {
        outcome = {TaskOutcome::kFailed, "the service reported: " + MessageLine(e.what())};
      } catch (const ESOAPHTTPException& e) {
        if (e.StatusCode() != kRequestTooLarge) {
          // The task may have stored its first step; a new run completes it.
          std::lock_guard lock(abortMutex);
          if (result.abortReason.empty()) result.abortReason = MessageLine(e.what());
          stop = true;
          break;
        }
        outcome = {TaskOutcome::kFailed, "the service refused the line as too large (HTTP status 413)"};
      } catch (const std::exception& e) {
        outcome = {TaskOutcome::kFailed, MessageLine(e.what())};
      }
      ++done;
    }
  };

  const size_t workers = std::min(tasks.size(), static_cast<size_t>(std::max(jobs, 1)));
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      work();
      std::lock_guard lock(finishedMutex);
      ++finished;
      finishedChanged.notify_all();
    });
  {
    std::unique_lock lock(finishedMutex);
    while (!finishedChanged.wait_for(lock, std::chrono::milliseconds(200), [&] { return finished == workers; })) {
      lock.unlock();
      tick(done);
      lock.lock();
    }
  }
  for (std::thread& t : threads) t.join();
  tick(done);
  return result;
}

}  // namespace glossix::cli
