// The Expressions window against a real server with a long list: the wall
// time from the start of the process to the filled and painted grid, the CPU
// time spent by then and the resident memory (now and at its peak), then the
// same after a save, which reloads the whole list. Runs on the offscreen
// platform; each run is a process of its own, started by this program, so
// that the time counts the program's start as a user would see it.
// bench/list_bench.sh seeds the database, starts lighttpd and runs this.
//
//   window_bench ENDPOINT_URL EXPECTED_ROWS [runs]     default: 3 runs
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/proxy/HTTPRIO.h"
#include "client/qt/ExpressionsWindow.h"

extern char** environ;

namespace {

using glossix::client::IDialogs;

double MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A "VmRSS:" or "VmHWM:" figure of this process, in KiB.
long StatusKb(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, std::strlen(key)) == 0) value = std::atol(line + std::strlen(key));
  std::fclose(f);
  return value;
}

// Answers every dialog at once; an error box fails the run.
class BenchDialogs : public IDialogs {
 public:
  void ShowMessage(std::u16string_view) override {}
  bool Confirm(std::u16string_view) override { return true; }
  bool EditGroups(glossix::client::IGlossixService&) override { return false; }
  void ShowError(std::u16string_view text) override {
    std::fprintf(stderr, "error box: %s\n", QString::fromStdU16String(std::u16string(text)).toUtf8().constData());
    failed = true;
  }
  bool failed = false;
};

// One run: prints "<filled at> <cpu> <rss> <hwm> <save ms> <rss> <hwm>" with
// the filled moment on the monotonic clock, for the parent to subtract.
int RunWindow(const char* endpoint, int expected) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("GLOSSIX_ENDPOINT", endpoint, 1);
  static int argc = 1;
  static char name[] = "window_bench";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  BenchDialogs dialogs;
  glossix::client::qt::ExpressionsWindow window([] { return glossix::client::GetIGlossixService(false, ""); },
                                                &dialogs);
  auto* grid = window.findChild<QAbstractItemView*>("sgExpressions");
  window.show();

  double filledAt = 0, cpu = 0, saveMs = 0;
  long rss = 0, hwm = 0, saveRss = 0, saveHwm = 0;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (dialogs.failed) app.exit(1);
    if (grid->model()->rowCount() != expected) return;
    poll.stop();
    window.grab();  // paints the window with its visible rows
    filledAt = MonotonicMs();
    cpu = CpuMs();
    rss = StatusKb("VmRSS:");
    hwm = StatusKb("VmHWM:");

    // A save as the user makes it: Add, a text, a group, a language, Save.
    window.findChild<QPushButton*>("btnAdd")->click();
    window.findChild<QLineEdit*>("edtExpression")->setText("window_bench");
    window.findChild<QComboBox*>("cbxGroup")->setCurrentIndex(1);
    window.findChild<QComboBox*>("cbxLanguage")->setCurrentIndex(1);
    const double start = MonotonicMs();
    window.findChild<QPushButton*>("btnSave")->click();  // saves and reloads the list
    window.grab();
    saveMs = MonotonicMs() - start;
    saveRss = StatusKb("VmRSS:");
    saveHwm = StatusKb("VmHWM:");
    app.exit(grid->model()->rowCount() == expected + 1 && !dialogs.failed ? 0 : 1);
  });
  poll.start();
  const int rc = app.exec();
  if (rc != 0) {
    std::fprintf(stderr, "the run failed: %d rows shown, %d expected\n", grid->model()->rowCount(), expected);
    return rc;
  }
  std::printf("%.3f %.1f %ld %ld %.1f %ld %ld\n", filledAt, cpu, rss, hwm, saveMs, saveRss, saveHwm);
  std::fflush(stdout);
  _exit(0);  // the figures are out; the window's teardown is not measured
}

struct Figures {
  double startMs, cpuMs, saveMs;
  long rss, hwm, saveRss, saveHwm;
};

bool SpawnRun(const char* self, const char* endpoint, int expected, Figures& out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string rows = std::to_string(expected);
  char* args[] = {const_cast<char*>(self), const_cast<char*>("--run"), const_cast<char*>(endpoint), rows.data(),
                  nullptr};
  const double spawnedAt = MonotonicMs();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double filledAt = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%lf %lf %ld %ld %lf %ld %ld", &filledAt, &out.cpuMs, &out.rss, &out.hwm,
                  &out.saveMs, &out.saveRss, &out.saveHwm) != 7)
    return false;
  out.startMs = filledAt - spawnedAt;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--run") == 0) return RunWindow(argv[2], std::atoi(argv[3]));
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_bench ENDPOINT_URL EXPECTED_ROWS [runs]\n");
    return 2;
  }
  const int expected = std::atoi(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  std::vector<Figures> all;
  for (int r = 0; r < runs; ++r) {
    Figures f{};
    // Each run's save adds one row.
    if (!SpawnRun("/proc/self/exe", argv[1], expected + r, f)) {
      std::fprintf(stderr, "window run %d failed\n", r + 1);
      return 1;
    }
    std::printf("window run %d: start to filled grid %6.0f ms (CPU %6.0f ms), RSS %4ld MiB, peak %4ld MiB;  "
                "save and reload %6.0f ms, RSS %4ld MiB, peak %4ld MiB\n",
                r + 1, f.startMs, f.cpuMs, f.rss / 1024, f.hwm / 1024, f.saveMs, f.saveRss / 1024,
                f.saveHwm / 1024);
    all.push_back(f);
  }
  auto median = [&](auto field) {
    std::vector<double> v;
    for (const Figures& f : all) v.push_back(static_cast<double>(f.*field));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("window, %d rows, median of %d runs: start to filled grid %.0f ms, RSS %.0f MiB, peak %.0f MiB;  "
              "save and reload %.0f ms, peak %.0f MiB\n",
              expected, runs, median(&Figures::startMs), median(&Figures::rss) / 1024,
              median(&Figures::hwm) / 1024, median(&Figures::saveMs), median(&Figures::saveHwm) / 1024);
  return 0;
}
