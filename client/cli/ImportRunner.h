// Carries out an import plan's tasks with up to N calls at once: N worker
// threads, each with its own service proxy and so its own HTTP connection.
// A transport failure stops every worker (the service is gone for all of
// them); any other failure, a request refused as too large (HTTP 413)
// included, fails only its line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/cli/ImportPlan.h"
#include "contract/IGlossixSrvc.h"

namespace glossix::cli {

using ServiceFactory = std::function<std::shared_ptr<client::IGlossixService>()>;

struct TaskOutcome {
  enum State { kNotDone, kDone, kFailed } state = kNotDone;
  std::string reason;  // for kFailed
};

struct RunResult {
  std::vector<TaskOutcome> outcomes;  // one per task, in the plan's order
  std::string abortReason;            // the transport error that stopped the run, if any
};

// Runs `tasks` on `jobs` worker threads (at most one per task), each with a
// proxy from `connect`. While they run, the calling thread calls `tick` with
// the number of finished tasks about five times a second.
RunResult RunImport(const std::vector<ImportTask>& tasks, int jobs, const ServiceFactory& connect,
                    const std::function<void(size_t done)>& tick);

}  // namespace glossix::cli
