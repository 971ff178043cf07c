// The window's search as you type over a long list: the Expressions window
// (offscreen) holds ROWS expression rows, half Hungarian, half English, from
// an in-memory dictionary (the search makes no service call, so no server is
// involved); then 20 keystrokes are typed into the "Search" field, each timed
// from the key to the painted grid. Prints the time the list took to load and
// fold, and the median and worst keystroke; then the same in the pair view.
// Asserts nothing.
//
//   search_bench [ROWS]     default: 100000 rows
//
// With SEARCH_BENCH_SHOTS=FOLDER it also saves pictures of the window while
// "arvizturo" narrows the list: FOLDER/search-rows.png and search-pairs.png
// (xvfb-run with QT_QPA_PLATFORM=xcb draws them with the desktop's fonts).
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "client/qt/ExpressionsWindow.h"
#include "client/text/ExpressionText.h"
#include "contract/CodePage.h"

namespace {

using namespace glossix::client;
using glossix::AnsiToWide;
using glossix::WideToUtf8;

double MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Texts of two to four words from small word lists, numbered so that no two
// are equal; every 97th Hungarian text holds "árvíztűrő tükörfúrógép".
class ListService : public IGlossixService {
 public:
  explicit ListService(int rows) {
    const char16_t* hungarian[] = {u"kutya", u"macska", u"őszibarack", u"kenyér", u"tűzoltó", u"fűszer", u"ünnep",
                                   u"város", u"hídépítés", u"szőlő", u"gyümölcs", u"időjárás", u"könyv", u"úszás",
                                   u"ablak", u"erdő", u"folyó", u"hegy", u"tenger", u"csillag", u"mező", u"kő"};
    const char16_t* english[] = {u"dog", u"cat", u"peach", u"bread", u"firefighter", u"spice", u"holiday",
                                 u"town", u"bridge building", u"grape", u"fruit", u"weather", u"book", u"swimming",
                                 u"window", u"forest", u"river", u"mountain", u"sea", u"star", u"field", u"stone"};
    for (int i = 0; i < rows; ++i) {
      const bool hu = i % 2 == 0;
      const int n = i / 2;
      const char16_t* const* words = hu ? hungarian : english;
      std::u16string text = words[n % 22];
      for (int w = 1; w <= n % 3 + 1; ++w) text += std::u16string(u" ") + words[(n / (w * 7) + w * 5) % 22];
      if (hu && n % 97 == 0) text += u" árvíztűrő tükörfúrógép";
      text += u" " + AnsiToWide(std::to_string(n));
      auto e = std::make_shared<TExpression>();
      e->id = n + 1;
      e->gid = n % 20 + 1;
      e->lang = hu ? u"HU" : u"EN";
      e->value = ExpressionTextToWire(text);
      rows_.push_back(std::move(e));
    }
  }
  TGroupPtr addGroup(const std::u16string&) override { return nullptr; }
  TGroupPtr modifyGroup(int32_t, const std::u16string&) override { return nullptr; }
  TExpressionPtr addExpression(int32_t, const std::string&, int32_t, const std::u16string&) override {
    return nullptr;
  }
  TExpressionPtr modifyExpression(int32_t, const std::string&, int32_t, const std::u16string&) override {
    return nullptr;
  }
  TArrayOfGroup getGroups() override {
    TArrayOfGroup groups;
    for (int id = 1; id <= 20; ++id) {
      auto g = std::make_shared<TGroup>();
      g->id = id;
      g->group = u"Csoport " + AnsiToWide(std::to_string(id));
      groups.push_back(std::move(g));
    }
    return groups;
  }
  TExpressionPtr getWordById(int32_t, const std::string&) override { return nullptr; }
  bool deleteWord(int32_t, const std::string&) override { return false; }
  TArrayOfExpression getWordsByGroupId(int32_t, const std::string&) override { return rows_; }

 private:
  TArrayOfExpression rows_;
};

class BenchDialogs : public IDialogs {
 public:
  void ShowMessage(std::u16string_view) override {}
  bool Confirm(std::u16string_view) override { return true; }
  bool EditGroups(IGlossixService&) override { return false; }
  void ShowError(std::u16string_view text) override {
    std::fprintf(stderr, "error box: %s\n", WideToUtf8(text).c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  auto service = std::make_shared<ListService>(rows);
  BenchDialogs dialogs;
  qt::ExpressionsWindow window([service] { return service; }, &dialogs);
  auto* grid = window.findChild<QAbstractItemView*>("sgExpressions");
  auto* search = window.findChild<QLineEdit*>("edtSearch");
  const double shownAt = MonotonicMs();
  window.show();
  while (grid->model()->rowCount() != rows) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  window.grab();
  const double loadMs = MonotonicMs() - shownAt;

  // A translator looking for a word, then for another: 20 keys, the two
  // erasures included (each erasure widens the list again).
  const std::vector<QString> keys = {"a", "r", "v", "i", "z", "t", "u", "r", "o", "\b",
                                     "\b", "\b", "\b", "\b", "\b", "\b", "\b", "k", "o", "n"};
  const QString shots = qEnvironmentVariable("SEARCH_BENCH_SHOTS");
  auto typeKeys = [&](const char* view) {
    std::vector<double> times;
    for (const QString& key : keys) {
      const double start = MonotonicMs();
      if (key == "\b")
        search->backspace();
      else
        search->insert(key);
      grid->viewport()->repaint();
      QCoreApplication::processEvents();
      times.push_back(MonotonicMs() - start);
      std::printf("  %s \"%s\": %6d shown, %6.1f ms\n", view, search->text().toUtf8().constData(),
                  grid->model()->rowCount(), times.back());
      if (!shots.isEmpty() && search->text() == "arvizturo" && key != "\b")
        window.grab().save(shots + "/search-" + view + ".png");
    }
    search->clear();
    std::sort(times.begin(), times.end());
    return std::make_pair(times[times.size() / 2], times.back());
  };
  const auto [rowsMedian, rowsWorst] = typeKeys("rows");
  // The same keys in the pair view ("View" > "Pairs"), which pairs and sorts the list once.
  auto* pairs = window.findChild<QAction*>("ViewPairs1");
  const double pairStart = MonotonicMs();
  pairs->trigger();
  window.grab();
  const double pairMs = MonotonicMs() - pairStart;
  const auto [pairsMedian, pairsWorst] = typeKeys("pairs");
  pairs->trigger();  // the rows view again, as remembered for the next start

  std::printf("search, %d rows: list loaded, folded and painted in %.0f ms; per keystroke (key to painted grid, "
              "%zu keys): median %.1f ms, worst %.1f ms\n",
              rows, loadMs, keys.size(), rowsMedian, rowsWorst);
  std::printf("search in the pair view: pairs made and sorted in %.0f ms; per keystroke: median %.1f ms, "
              "worst %.1f ms\n",
              pairMs, pairsMedian, pairsWorst);
  return 0;
}
