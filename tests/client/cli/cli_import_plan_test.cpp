// The import plan against a dictionary held in memory: what is added, what is
// skipped because it is stored already (so that a second run adds nothing),
// half-stored pairs completed, duplicates inside one file, --update, and how
// group values resolve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/cli/Dictionary.h"
#include "client/cli/ImportFile.h"
#include "client/cli/ImportPlan.h"

namespace glossix::cli {
namespace {

Dictionary Sample() {
  Dictionary d;
  d.AddGroup({1, "Állatok"});
  d.AddGroup({2, "Étel"});
  d.AddGroup({3, "Dup"});
  d.AddGroup({4, "Dup"});
  d.AddGroup({5, "7"});
  d.AddRow({1, 1, "HU", "kutya", 0});
  d.AddRow({1, 1, "EN", "dog", 0});
  d.AddRow({2, 2, "HU", "kenyér", 0});  // no English row: half a pair
  d.AddRow({3, 1, "EN", "cat", 0});     // no Hungarian row
  return d;
}

// "line: op id lang gid text; ..." for each task, to compare plans at a glance.
std::vector<std::string> Tasks(const ImportPlan& plan) {
  std::vector<std::string> tasks;
  for (const ImportTask& task : plan.tasks) {
    std::string text = std::to_string(task.line) + (task.updates ? " update:" : " add:");
    for (const ImportStep& s : task.steps)
      text += std::string(" ") + (s.op == ImportStep::kAdd ? "add" : "modify") + "(" + std::to_string(s.id) + "," +
              s.lang + "," + std::to_string(s.gid) + "," + s.text + ")";
    tasks.push_back(text);
  }
  return tasks;
}

std::vector<std::string> Lines(const std::vector<LineError>& errors) {
  std::vector<std::string> lines;
  for (const LineError& e : errors) lines.push_back(std::to_string(e.line) + ": " + e.reason);
  return lines;
}

TEST(Dictionary, GroupValuesResolveByNameThenNumber) {
  const Dictionary d = Sample();
  EXPECT_EQ(d.FindGroup("Állatok").gid, 1);
  EXPECT_EQ(d.FindGroup("2").gid, 2);
  EXPECT_EQ(d.FindGroup("7").gid, 5) << "a name wins over the number it spells";
  EXPECT_EQ(d.FindGroup("99").gid, 99) << "a number need not have a group row";
  EXPECT_FALSE(d.FindGroup("Dup").gid);
  EXPECT_FALSE(d.FindGroup("Dup").missing);
  EXPECT_EQ(d.FindGroup("Dup").error, "the group name \"Dup\" belongs to groups 3, 4; give the group's number");
  EXPECT_TRUE(d.FindGroup("Új").missing);
  EXPECT_TRUE(d.FindGroup("állatok").missing) << "names compare exactly";

  // Export writes what resolves back to the same group.
  EXPECT_EQ(d.GroupValue(1), "Állatok");
  EXPECT_EQ(d.GroupValue(3), "3");
  EXPECT_EQ(d.GroupValue(5), "7");
  EXPECT_EQ(d.GroupValue(42), "42");
}

TEST(ImportPlan, PairsAddCompleteAndSkip) {
  const ImportFile file = ReadImportFile(
      "hungarian,english,group\n"
      "kutya,dog,Állatok\n"          // 2: stored exactly: unchanged
      "kenyér,bread,Étel\n"          // 3: Hungarian stored alone: add English under id 2
      "macska,cat,1\n"               // 4: English stored alone: add Hungarian under id 3
      "alma,apple,Gyümölcs\n"        // 5: unknown group
      "ház,house,Állatok\n"          // 6: new pair
      "ház,house,Állatok\n"          // 7: same as line 6
      "kutya,hound,Állatok\n"        // 8: another meaning: new pair
      "kutya,dog,2\n",               // 9: stored in another group: skipped without --update
      std::nullopt);
  const ImportPlan plan = PlanImport(file, Sample(), false);
  EXPECT_EQ(Tasks(plan), (std::vector<std::string>{
                             "3 add: add(2,EN,2,bread)",
                             "4 add: add(3,HU,1,macska)",
                             "6 add: add(-1,HU,1,ház) add(-2,EN,1,house)",
                             "8 add: add(-1,HU,1,kutya) add(-2,EN,1,hound)",
                         }));
  EXPECT_EQ(plan.unchanged, 1);
  EXPECT_EQ(Lines(plan.skipped), (std::vector<std::string>{
                                      "7: skipped: the same pair as line 6",
                                      "9: skipped: the pair is stored as id 1 in group Állatok (--update moves it)",
                                  }));
  EXPECT_EQ(Lines(plan.failed), (std::vector<std::string>{
                                     "5: no group is named \"Gyümölcs\" (--create-groups adds it)",
                                 }));
}

TEST(ImportPlan, UpdateMovesAStoredPairToItsLinesGroup) {
  const ImportFile file = ReadImportFile("hungarian,english,group\nkutya,dog,2\nkutya,dog,2\n", std::nullopt);
  const ImportPlan plan = PlanImport(file, Sample(), true);
  EXPECT_EQ(Tasks(plan), (std::vector<std::string>{"2 update: modify(1,HU,2,kutya) modify(1,EN,2,dog)"}));
  EXPECT_EQ(Lines(plan.skipped), (std::vector<std::string>{"3: skipped: the same pair as line 2"}));
}

TEST(ImportPlan, RowsWithIdsAddSkipOrUpdate) {
  const std::string bytes =
      "id,group,lang,expression\n"
      "1,Állatok,HU,kutya\n"     // 2: unchanged
      "1,Állatok,EN,doggy\n"     // 3: other text
      "2,1,HU,kenyér\n"          // 4: other group
      "2,Étel,EN,bread\n"        // 5: new row for a stored id
      "9,Étel,HU,új\n"           // 6: new id
      "9,Étel,HU,megint\n"       // 7: same id and language as line 6
      "10,Dup,HU,x\n";           // 8: ambiguous group
  const ImportFile file = ReadImportFile(bytes, std::nullopt);

  const ImportPlan keep = PlanImport(file, Sample(), false);
  EXPECT_EQ(Tasks(keep), (std::vector<std::string>{"5 add: add(2,EN,2,bread)", "6 add: add(9,HU,2,új)"}));
  EXPECT_EQ(keep.unchanged, 1);
  EXPECT_EQ(Lines(keep.skipped), (std::vector<std::string>{
                                     "3: skipped: id 1 EN is stored with another text (--update replaces it)",
                                     "4: skipped: id 2 HU is stored with another group (--update replaces it)",
                                 }));
  EXPECT_EQ(Lines(keep.failed),
            (std::vector<std::string>{"7: id 9 HU is also on line 6",
                                      "8: the group name \"Dup\" belongs to groups 3, 4; give the group's number"}));

  const ImportPlan update = PlanImport(file, Sample(), true);
  EXPECT_EQ(Tasks(update), (std::vector<std::string>{"3 update: modify(1,EN,1,doggy)",
                                                      "4 update: modify(2,HU,1,kenyér)", "5 add: add(2,EN,2,bread)",
                                                      "6 add: add(9,HU,2,új)"}));
  EXPECT_TRUE(update.skipped.empty());
}

TEST(ImportPlan, RowsWithoutIdAreLookedUpByGroupLanguageAndText) {
  const ImportFile file = ReadImportFile(
      "id,group,lang,expression\n"
      ",Állatok,HU,kutya\n"  // 2: stored in this group: unchanged
      ",Étel,HU,kutya\n"     // 3: same text in another group: new
      ",Étel,HU,kutya\n",    // 4: same as line 3
      std::nullopt);
  const ImportPlan plan = PlanImport(file, Sample(), false);
  EXPECT_EQ(Tasks(plan), (std::vector<std::string>{"3 add: add(-1,HU,2,kutya)"}));
  EXPECT_EQ(plan.unchanged, 1);
  EXPECT_EQ(Lines(plan.skipped), (std::vector<std::string>{"4: skipped: the same row as line 3"}));
}

TEST(ImportPlan, ASecondRunOverWhatTheFirstStoredPlansNothing) {
  const ImportFile file = ReadImportFile(
      "hungarian,english,group\n\"alma, piros\",\"red\napple\",Étel\nház,house,1\nkutya,dog,Állatok\n", std::nullopt);
  Dictionary dictionary = Sample();
  const ImportPlan first = PlanImport(file, dictionary, false);
  ASSERT_EQ(first.tasks.size(), 2u);
  // Store what the first run would have stored, with the ids a server gives.
  int32_t next = 100;
  for (const ImportTask& task : first.tasks) {
    int32_t id = -1;
    for (const ImportStep& s : task.steps) {
      id = s.id == kIdOfPreviousStep ? id : (s.id < 0 ? next++ : s.id);
      dictionary.AddRow({id, s.gid, s.lang, s.text, 0});
    }
  }
  const ImportPlan second = PlanImport(file, dictionary, false);
  EXPECT_TRUE(second.tasks.empty());
  EXPECT_TRUE(second.skipped.empty());
  EXPECT_EQ(second.unchanged, 3);
}

TEST(ImportPlan, MissingGroupsInTheOrderOfTheirFirstLine) {
  const ImportFile file = ReadImportFile(
      "hungarian,english,group\na,b,Új\nc,d,Állatok\ne,f,12\ng,h,Másik\ni,j,Új\nk,l,Dup\n", std::nullopt);
  EXPECT_EQ(MissingGroups(file, Sample()), (std::vector<std::string>{"Új", "Másik"}));
}

}  // namespace
}  // namespace glossix::cli
