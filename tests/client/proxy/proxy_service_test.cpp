// The proxy against the real service: every operation through lighttpd, the
// CGI program and the test database (which holds the sample data).
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "client/proxy/HTTPRIO.h"
#include "contract/CodePage.h"
#include "contract/TextUtil.h"
#include "tests/client/proxy/ProxyTestUrls.h"

namespace glossix::client {
namespace {

// Texts travel as UTF-8 bytes, one character per byte (as the window sends them).
std::u16string Wire(std::u16string_view text) { return AnsiToWide(WideToUtf8(text)); }

// A tag that keeps the records of one run apart from earlier runs.
std::u16string RunTag() {
  // steady_clock's count is reduced modulo 1000000007, which keeps the number below ten digits,
  // and the process id in front keeps two runs that start at the same moment apart.
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return Utf8ToWide(std::to_string(::getpid()) + "-" + std::to_string(now % 1000000007));
}

// Trimming lets a code that arrives padded with spaces still compare equal to "HU" or "EN".
std::string Lang(const TExpression& e) { return Trim(WideToAnsi(e.lang)); }

std::shared_ptr<THTTPRIO> ServiceProxy() {
  auto rio = std::make_shared<THTTPRIO>();
  // With false the proxy is bound straight to the given endpoint rather than through a WSDL
  // document.
  GetIGlossixService(false, test::ServiceEndpoint(), rio);
  return rio;
}

TEST(ProxyService, StoredSampleDataArrives) {
  auto rio = ServiceProxy();
  TArrayOfGroup groups = rio->getGroups();
  ASSERT_FALSE(groups.empty());
  for (const auto& g : groups) ASSERT_TRUE(g);
  // Group id -1 with an empty language asks for every expression of every group.
  TArrayOfExpression all = rio->getWordsByGroupId(-1, "");
  ASSERT_FALSE(all.empty());
  bool hungarianLetters = false;
  for (const auto& e : all) {
    ASSERT_TRUE(e);
    EXPECT_TRUE(Lang(*e) == "HU" || Lang(*e) == "EN") << Lang(*e);
    // Each char16_t of the value holds one UTF-8 byte, so it is narrowed back to bytes and decoded
    // before looking for ő, ű, Ő or Ű.
    std::u16string text = Utf8ToWide(WideToAnsi(e->value));
    hungarianLetters |= text.find_first_of(u"\u0151\u0171\u0150\u0170") != std::u16string::npos;
  }
  EXPECT_TRUE(hungarianLetters) << "the sample data's letters did not arrive as UTF-8";
  EXPECT_EQ(rio->HTTPWebNode().ConnectsOfLastExchange(), 0);  // the second call reused the connection
}

TEST(ProxyService, EveryOperation) {
  auto rio = ServiceProxy();
  const std::u16string tag = RunTag();

  // Groups: add, rename, list.
  const std::u16string groupName = u"proxy group " + tag;
  TGroupPtr group = rio->addGroup(groupName);
  ASSERT_TRUE(group);
  EXPECT_GT(group->id, 0);
  EXPECT_EQ(group->group, groupName);
  // The id is kept because every later call in this test addresses the group by it.
  const int32_t gid = group->id;
  const std::u16string renamed = u"proxy renamed " + tag;
  TGroupPtr modified = rio->modifyGroup(gid, renamed);
  ASSERT_TRUE(modified);
  EXPECT_EQ(modified->id, gid);
  EXPECT_EQ(modified->group, renamed);
  TArrayOfGroup groups = rio->getGroups();
  auto listed = std::find_if(groups.begin(), groups.end(), [&](const TGroupPtr& g) { return g && g->id == gid; });
  ASSERT_NE(listed, groups.end());
  EXPECT_EQ((*listed)->group, renamed);

  // Expressions: a new one in Hungarian, its English row under the same id.
  const std::u16string hungarian = Wire(u"k\u00f6rte \u0151\u0171 ") + tag;
  // Id -1 asks the service for a new id; the Hungarian text is sent in wire form, so the value
  // that comes back is compared with those same bytes.
  TExpressionPtr hu = rio->addExpression(-1, "HU", gid, hungarian);
  ASSERT_TRUE(hu);
  EXPECT_GT(hu->id, 0);
  EXPECT_EQ(hu->gid, gid);
  EXPECT_EQ(Lang(*hu), "HU");
  EXPECT_EQ(hu->value, hungarian);
  TExpressionPtr en = rio->addExpression(hu->id, "EN", gid, u"pear " + tag);
  ASSERT_TRUE(en);
  EXPECT_EQ(en->id, hu->id);

  TExpressionPtr read = rio->getWordById(hu->id, "HU");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->gid, gid);
  EXPECT_EQ(read->value, hungarian);
  // The empty language matches both rows of the new id, the HU one and the EN one.
  EXPECT_EQ(rio->getWordsByGroupId(gid, "").size(), 2u);
  TArrayOfExpression english = rio->getWordsByGroupId(gid, "EN");
  ASSERT_EQ(english.size(), 1u);
  EXPECT_EQ(english[0]->value, u"pear " + tag);
  // Group -1 with "EN" searches all groups, so the new row must be among them.
  TArrayOfExpression allEnglish = rio->getWordsByGroupId(-1, "EN");
  EXPECT_TRUE(std::any_of(allEnglish.begin(), allEnglish.end(),
                          [&](const TExpressionPtr& e) { return e && e->id == hu->id; }));

  TExpressionPtr changed = rio->modifyExpression(hu->id, "EN", gid, u"pear tree " + tag);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->value, u"pear tree " + tag);
  EXPECT_EQ(rio->getWordById(hu->id, "EN")->value, u"pear tree " + tag);
  // An id with no row makes the call return an empty pointer rather than throw.
  EXPECT_FALSE(rio->modifyExpression(-5, "EN", gid, u"nothing"));

  // Deleting by id and language removes only that language's row: the EN row stays, and a second
  // delete of HU reports false.
  EXPECT_TRUE(rio->deleteWord(hu->id, "HU"));
  EXPECT_FALSE(rio->getWordById(hu->id, "HU"));
  EXPECT_TRUE(rio->getWordById(hu->id, "EN"));
  EXPECT_FALSE(rio->deleteWord(hu->id, "HU"));
  // The last row of this run is removed so the table does not grow with each run.
  EXPECT_TRUE(rio->deleteWord(hu->id, "EN"));
}

}  // namespace
}  // namespace glossix::client
