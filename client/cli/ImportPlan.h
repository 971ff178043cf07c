// What an import will do, decided before the first call against a snapshot of
// the dictionary: each usable line becomes a task of one or two service calls,
// or is skipped (already stored) or failed (cannot be done). Lines of one file
// never compete for one row, so the tasks may run in any order and at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/cli/Dictionary.h"
#include "client/cli/ImportFile.h"

namespace glossix::cli {

// The id of an add that takes the id that the task's previous step received.
inline constexpr int32_t kIdOfPreviousStep = -2;

struct ImportStep {
  enum Op { kAdd, kModify } op = kAdd;
  int32_t id = -1;  // -1: a new id from the server; kIdOfPreviousStep
  std::string lang;
  int32_t gid = 0;
  std::string text;  // UTF-8
};

struct ImportTask {
  int line = 0;
  bool updates = false;  // counts as updated (else added) when every step succeeds
  std::vector<ImportStep> steps;
};

struct ImportPlan {
  std::vector<ImportTask> tasks;
  int unchanged = 0;                  // lines stored already exactly as in the file
  std::vector<LineError> skipped;     // lines left alone, with the reason
  std::vector<LineError> failed;      // lines that cannot be imported
};

// The group values of `file` that name no group and are no number, in the
// order of their first line: what --create-groups adds.
std::vector<std::string> MissingGroups(const ImportFile& file, const Dictionary& dictionary);

// Plans every entry of `file` against `dictionary` (which it extends with the
// planned rows). With `update`, a stored row that differs from its line is
// modified; without it the line is skipped.
ImportPlan PlanImport(const ImportFile& file, Dictionary dictionary, bool update);

}  // namespace glossix::cli
