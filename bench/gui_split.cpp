// The window's "Split Selected" against tindrel-split on the same GIF, run alternately.
// Usage: bench_gui_split GIF [RUNS] [TINDREL_SPLIT]
// Prints the median of RUNS runs (default 5) of each and their ratio, in wall time and in CPU
// time of all threads (a busy machine inflates wall time). The window is shown on the platform
// Qt picks (offscreen without a display), so its labels and preview really paint. Also prints
// the longest time the window went without handling its events during a split (watched in one
// more run, apart from the timed ones).
// TINDREL_SPLIT defaults to the tindrel-split next to this program.
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/GuiBench.h"
#include "window/app/Resources.h"

namespace {

// Wall and CPU milliseconds of repeated work; `who` (RUSAGE_SELF or RUSAGE_CHILDREN) says whose
// CPU time counts.
struct Timing {
  std::vector<double> wall;
  std::vector<double> cpu;

  template <typename Work>
  void measure(int who, Work work) {
    const double cpuBefore = usageCpuMs(who);
    QElapsedTimer clock;
    clock.start();
    work();
    wall.push_back(double(clock.nsecsElapsed()) / 1e6);
    cpu.push_back(usageCpuMs(who) - cpuBefore);
  }
};

}  // namespace

int main(int argc, char** argv) {
  runOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  tindrel::initResources();
  const std::optional<GuiBenchArgs> args = parseGuiBenchArgs(argc, argv, "tindrel-bench-gui-split");
  if (!args)
    return 2;
  const QString& gif = args->gif;
  const int runs = args->runs;
  const QString& splitProgram = args->splitProgram;
  const QString& out = args->out;

  AnsweringDialogs dialogs;
  dialogs.folder = out;
  TForm1 form(dialogs);
  form.show();
  auto* ListView1 = form.findChild<QTableWidget*>(QStringLiteral("ListView1"));
  form.appendFileRows({gif});

  // The folder is emptied before, not inside, a timed run, as for the command.
  const auto splitInWindow = [&] {
    ListView1->selectAll();
    form.Button5Click();
    runWorkToItsEnd(form);
    return dialogs.lastMessage == QStringLiteral("Split Successfully");
  };

  // The probe's zero-interval timer keeps the window's thread busy, taking a core from the
  // split: it watches a run of its own, not the timed ones.
  EventGapProbe gaps;
  freshFolder(out);
  gaps.start();
  const bool probedRunWorked = splitInWindow();
  gaps.stop();

  Timing window;
  Timing command;
  int windowPngs = 0;
  int commandPngs = 0;
  for (int run = 0; run < runs; ++run) {
    freshFolder(out);
    bool worked = false;
    window.measure(RUSAGE_SELF, [&] { worked = splitInWindow(); });
    windowPngs = pngsBelow(out);
    if (!worked || !probedRunWorked) {
      std::fprintf(stderr, "window split: %s\n", qPrintable(dialogs.lastMessage));
      return 1;
    }

    freshFolder(out);
    QProcess split;
    split.setStandardOutputFile(QProcess::nullDevice());
    command.measure(RUSAGE_CHILDREN, [&] {
      split.start(splitProgram, {QStringLiteral("-q"), QStringLiteral("-o"), out, gif});
      split.waitForFinished(-1);
    });
    commandPngs = pngsBelow(out);
    if (split.exitStatus() != QProcess::NormalExit || split.exitCode() != 0) {
      std::fprintf(stderr, "%s failed: %s\n", qPrintable(splitProgram),
                   split.readAllStandardError().constData());
      return 1;
    }
  }
  QDir(out).removeRecursively();

  std::printf("%s: %d PNGs, median of %d runs\n", qPrintable(gif), windowPngs, runs);
  std::printf("                           wall        CPU\n");
  std::printf("window Split Selected  %9.1f ms %9.1f ms\n", median(window.wall),
              median(window.cpu));
  std::printf("tindrel-split          %9.1f ms %9.1f ms  (%d PNGs)\n", median(command.wall),
              median(command.cpu), commandPngs);
  std::printf("window / command       %9.2fx   %9.2fx   (target <= 1.3)\n",
              median(window.wall) / median(command.wall), median(window.cpu) / median(command.cpu));
  std::printf(
      "longest time without handling window events: %.1f ms wall (%.1f ms of window "
      "thread CPU in it); most window thread CPU between two passes: %.1f ms\n",
      gaps.longestMs, gaps.cpuInLongestMs, gaps.longestCpuMs);
  return windowPngs == commandPngs ? 0 : 1;
}
