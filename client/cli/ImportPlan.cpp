#include "client/cli/ImportPlan.h"

#include <algorithm>
#include <set>

#include "client/cli/TerminalText.h"

namespace glossix::cli {

namespace {

// Rows that an import plans receive ids below every real one until the
// server gives them theirs.
class PlanningIds {
 public:
  // Counts down from -1000, so the first planned row gets -1000 and the next -1001. Planned ids
  // therefore never equal a non-negative id, -1 or kIdOfPreviousStep.
  int32_t Next() { return next_--; }

 private:
  int32_t next_ = -1000;
};

std::string RowName(int32_t id, const std::string& lang) { return "id " + std::to_string(id) + " " + lang; }

class Planner {
 public:
  Planner(Dictionary dictionary, bool update) : dictionary_(std::move(dictionary)), update_(update) {}

  ImportPlan Take() { return std::move(plan_); }

  void PlanRow(const RowEntry& row) {
    const auto gid = Group(row.line, row.group);
    if (!gid) return;
    // Texts are compared in their StoredFormOf form, the same form the planned step sends.
    const std::string text = StoredFormOf(row.expression);
    if (row.id) {
      PlanRowWithId(row, *row.id, *gid, text);
      return;
    }
    // A row without an id matches an existing row only with the same language, text and group.
    // Matches in other groups are passed over, and then a new row is added.
    for (int32_t id : dictionary_.IdsWithText(row.lang, text)) {
      const ExpressionRow* stored = dictionary_.Find(id, row.lang);
      if (stored->gid != *gid) continue;
      // A non-zero line marks a row planned from this file, so this line repeats an earlier one.
      if (stored->line != 0)
        Skip(row.line, "the same row as line " + std::to_string(stored->line));
      else
        ++plan_.unchanged;
      return;
    }
    plan_.tasks.push_back({row.line, false, {{ImportStep::kAdd, -1, row.lang, *gid, text}}});
    // The task asks the server for an id (-1), while the snapshot files the row under a planning
    // id.
    dictionary_.AddRow({ids_.Next(), *gid, row.lang, text, row.line});
  }

  void PlanPair(const PairEntry& pair) {
    const auto gid = Group(pair.line, pair.group);
    if (!gid) return;
    const std::string hu = StoredFormOf(pair.hungarian);
    const std::string en = StoredFormOf(pair.english);
    // The same pair stored (or planned) already.
    for (int32_t id : dictionary_.IdsWithText("HU", hu)) {
      const ExpressionRow* huRow = dictionary_.Find(id, "HU");
      const ExpressionRow* enRow = dictionary_.Find(id, "EN");
      if (!enRow || enRow->text != en) continue;
      // If either half was planned by an earlier line, this line is a duplicate, even when the
      // groups differ.
      if (huRow->line != 0 || enRow->line != 0) {
        Skip(pair.line, "the same pair as line " + std::to_string(huRow->line != 0 ? huRow->line : enRow->line));
      } else if (huRow->gid == *gid && enRow->gid == *gid) {
        ++plan_.unchanged;
      } else if (!update_) {
        Skip(pair.line, "the pair is stored as id " + std::to_string(id) + " in group " +
                            dictionary_.GroupValue(huRow->gid) + " (--update moves it)");
      } else {
        ImportTask task{pair.line, true, {}};
        // Only halves whose group differs get a modify step, so one call is enough when the other
        // half is already in the target group.
        for (const ExpressionRow* row : {huRow, enRow})
          if (row->gid != *gid) task.steps.push_back({ImportStep::kModify, id, row->lang, *gid, row->text});
        plan_.tasks.push_back(std::move(task));
        dictionary_.AddRow({id, *gid, "HU", hu, pair.line});
        dictionary_.AddRow({id, *gid, "EN", en, pair.line});
      }
      return;
    }
    // Half a pair stored (an import interrupted between its two calls, or an
    // expression without its translation): add the missing language.
    if (CompleteHalf(pair.line, "HU", hu, "EN", en, *gid) || CompleteHalf(pair.line, "EN", en, "HU", hu, *gid))
      return;
    // The EN add uses kIdOfPreviousStep, so it lands on the id the server gives the HU row. In the
    // snapshot, both halves share one planning id.
    plan_.tasks.push_back({pair.line, false,
                           {{ImportStep::kAdd, -1, "HU", *gid, hu},
                            {ImportStep::kAdd, kIdOfPreviousStep, "EN", *gid, en}}});
    const int32_t id = ids_.Next();
    dictionary_.AddRow({id, *gid, "HU", hu, pair.line});
    dictionary_.AddRow({id, *gid, "EN", en, pair.line});
  }

  void Fail(LineError error) { plan_.failed.push_back(std::move(error)); }

 private:
  std::optional<int32_t> Group(int line, const std::string& value) {
    const GroupLookup lookup = dictionary_.FindGroup(value);
    // A value that names no group and is no number gets the --create-groups hint. A name that
    // several groups share keeps the lookup's own message.
    if (!lookup.gid) Fail({line, lookup.missing ? lookup.error + " (--create-groups adds it)" : lookup.error});
    return lookup.gid;
  }

  void Skip(int line, std::string reason) { plan_.skipped.push_back({line, "skipped: " + std::move(reason)}); }

  void PlanRowWithId(const RowEntry& row, int32_t id, int32_t gid, const std::string& text) {
    const ExpressionRow* stored = dictionary_.Find(id, row.lang);
    if (!stored) {
      plan_.tasks.push_back({row.line, false, {{ImportStep::kAdd, id, row.lang, gid, text}}});
      dictionary_.AddRow({id, gid, row.lang, text, row.line});
    } else if (stored->line != 0) {
      // When two lines name the same id and language, the later one fails instead of planning two
      // calls on one row.
      Fail({row.line, RowName(id, row.lang) + " is also on line " + std::to_string(stored->line)});
    } else if (stored->gid == gid && stored->text == text) {
      ++plan_.unchanged;
    } else if (!update_) {
      Skip(row.line, RowName(id, row.lang) + " is stored with another " +
                         (stored->text != text ? "text" : "group") + " (--update replaces it)");
    } else {
      plan_.tasks.push_back({row.line, true, {{ImportStep::kModify, id, row.lang, gid, text}}});
      dictionary_.AddRow({id, gid, row.lang, text, row.line});
    }
  }

  bool CompleteHalf(int line, const std::string& haveLang, const std::string& have, const std::string& missingLang,
                    const std::string& missing, int32_t gid) {
    // Takes the first id that holds `have` in haveLang and has no missingLang row, and adds the
    // missing half there with the pair's group. The present half keeps its own group.
    for (int32_t id : dictionary_.IdsWithText(haveLang, have)) {
      if (dictionary_.Find(id, missingLang)) continue;
      plan_.tasks.push_back({line, false, {{ImportStep::kAdd, id, missingLang, gid, missing}}});
      dictionary_.AddRow({id, gid, missingLang, missing, line});
      return true;
    }
    return false;
  }

  Dictionary dictionary_;
  bool update_;
  PlanningIds ids_;
  ImportPlan plan_;
};

}  // namespace

std::vector<std::string> MissingGroups(const ImportFile& file, const Dictionary& dictionary) {
  std::vector<std::string> missing;
  std::set<std::string> seen;
  // Each distinct value is checked once, in order of first appearance, with rows scanned before
  // pairs.
  const auto consider = [&](const std::string& value) {
    if (seen.insert(value).second && dictionary.FindGroup(value).missing) missing.push_back(value);
  };
  for (const RowEntry& row : file.rows) consider(row.group);
  for (const PairEntry& pair : file.pairs) consider(pair.group);
  return missing;
}

ImportPlan PlanImport(const ImportFile& file, Dictionary dictionary, bool update) {
  Planner planner(std::move(dictionary), update);
  // File errors are fed first, so after the stable sort they come before planner failures on the
  // same line.
  for (const LineError& error : file.errors) planner.Fail(error);
  for (const RowEntry& row : file.rows) planner.PlanRow(row);
  for (const PairEntry& pair : file.pairs) planner.PlanPair(pair);
  ImportPlan plan = planner.Take();
  const auto byLine = [](const LineError& a, const LineError& b) { return a.line < b.line; };
  std::stable_sort(plan.failed.begin(), plan.failed.end(), byLine);
  std::stable_sort(plan.skipped.begin(), plan.skipped.end(), byLine);
  return plan;
}

}  // namespace glossix::cli
