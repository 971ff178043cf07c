// New numbers after rows were loaded with their own (a restore, an import
// with --update, SQL): addExpression with id -1 and addGroup answer numbers
// under which nothing is stored, in any language, and keep counting from the
// generator wherever nothing was loaded ahead of it. A fresh database per
// case, over a connection per call and over a persistent one.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "contract/CodePage.h"
#include "server/service/GlossixService.h"
#include "server/service/PersistentConnection.h"
#include "tests/server/service/ServiceTestEnv.h"

namespace glossix::test {
namespace {

using service::TGlossixService;

struct RestoredCase {
  const char* name;
  std::string restored;          // SQL run on the fresh database before the adds
  bool groups;                   // adds groups, else Hungarian expressions in group 1
  std::vector<int32_t> adds;     // the id passed to each addExpression (-1: a new one)
  std::vector<int32_t> expected; // the ids answered
};

void PrintTo(const RestoredCase& c, std::ostream* os) { *os << c.name; }

// Generators start at 0; the restored rows sit ahead of them.
const RestoredCase kCases[] = {
    // The case: a restored English row under 3 would have read as the
    // translation of the third new Hungarian expression.
    {"ExpressionStoredInOneLanguage",
     "insert into expressions values (3, 2, 'EN', 'unrelated restored word');", false,
     {-1, -1, -1, -1}, {1, 2, 4, 5}},
    // Both languages stored: the add used to fail on the key.
    {"ExpressionStoredInBothLanguages",
     "insert into expressions values (2, 2, 'EN', 'two');\n"
     "insert into expressions values (2, 2, 'HU', 'kettő');\n"
     "insert into expressions values (6, 2, 'EN', 'six');",
     false, {-1, -1, -1}, {1, 7, 8}},
    // A caller's own number is used as it is and moves no generator.
    {"ExplicitIdMovesNothing", "", false, {-1, 40, -1}, {1, 40, 2}},
    {"GroupsStored",
     "insert into groups values (2, 'restored two');\ninsert into groups values (5, 'restored five');",
     true, {-1, -1, -1}, {1, 6, 7}},
};

class NewIds : public testing::TestWithParam<std::tuple<RestoredCase, bool>> {
 protected:
  void SetUp() override {
    const RestoredCase& c = std::get<0>(GetParam());
    CreateDatabase(database_,
                   ReadWholeFile(std::string(GLOSSIX_SOURCE_DIR) + "/packaging/share/schema.sql") + c.restored);
    if (std::get<1>(GetParam())) persistent_.emplace(EmbeddedSettings(log_, database_));
  }
  void TearDown() override {
    if (persistent_) service::EndPersistentConnection(*persistent_);
  }

  TGlossixService Service() {
    if (persistent_) return TGlossixService(*persistent_);
    return TGlossixService(EmbeddedSettings(log_, database_));
  }

  TempDir dir_;
  std::string database_ = dir_.Path() + "/restored.fdb";
  std::string log_ = dir_.Path() + "/cgi.log";
  std::optional<service::TPersistentConnection> persistent_;
};

TEST_P(NewIds, AnswerNumbersUnderWhichNothingIsStored) {
  const RestoredCase& c = std::get<0>(GetParam());
  // The rows of each number before the adds.
  std::map<int32_t, int> rowsBefore;
  for (const server::TExpressionPtr& e : Service().getWordsByGroupId(-1, "")) ++rowsBefore[e->id];
  std::set<int32_t> groupsBefore;
  for (const server::TGroupPtr& g : Service().getGroups()) groupsBefore.insert(g->id);

  std::vector<int32_t> answered;
  for (size_t i = 0; i < c.adds.size(); ++i) {
    const std::string text = "új szó " + std::to_string(i + 1);
    if (c.groups) {
      server::TGroupPtr group = Service().addGroup(AnsiToWide(text));
      ASSERT_TRUE(group) << "add " << i + 1 << ", log:\n" << ReadWholeFile(log_);
      EXPECT_FALSE(groupsBefore.count(group->id)) << "group " << group->id << " was stored";
      answered.push_back(group->id);
    } else {
      server::TExpressionPtr added = Service().addExpression(c.adds[i], "HU", 1, AnsiToWide(text));
      ASSERT_TRUE(added) << "add " << i + 1 << ", log:\n" << ReadWholeFile(log_);
      EXPECT_FALSE(rowsBefore.count(added->id)) << "expression " << added->id << " was stored";
      answered.push_back(added->id);
    }
  }
  EXPECT_EQ(answered, c.expected);

  // Each new number holds the one row just added: no translation of another.
  if (!c.groups) {
    std::map<int32_t, int> rowsAfter;
    for (const server::TExpressionPtr& e : Service().getWordsByGroupId(-1, "")) ++rowsAfter[e->id];
    for (int32_t id : answered) EXPECT_EQ(rowsAfter[id], 1) << "rows under " << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Restored, NewIds, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Persistent" : "_PerCall");
                         });

}  // namespace
}  // namespace glossix::test
