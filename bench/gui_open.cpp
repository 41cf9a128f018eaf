// Opens a GIF in the main window as a click on its row does, then picks a frame far along it,
// and prints for each how long until the window showed it and the longest time the window
// went without handling its events meanwhile (the window-thread gap).
//
//   bench_gui_open GIF [RUNS]
//
// A 1,000,000-frame GIF: bench_many_frames_gif g.gif 1000000 1 1; a 2000-frame 640x480 one:
// bench_many_frames_gif g.gif 2000 640 480. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QListWidget>
#include <QTableWidget>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/GuiBench.h"
#include "window/app/Resources.h"
#include "window/app/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timed {
  double shownMs = 0;
  double longestGapMs = 0;
  double cpuInLongestGapMs = 0;
};

// Runs `start`, then the event loop until `done` holds, with the gap probe on.
template <typename Start, typename Done>
Timed timed(Start start, Done done) {
  EventGapProbe gaps;
  gaps.start();
  const auto begin = Clock::now();
  start();
  while (!done())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();  // the repaint
  Timed figures;
  figures.shownMs = millisecondsSince(begin);
  gaps.stop();
  figures.longestGapMs = gaps.longestMs;
  figures.cpuInLongestGapMs = gaps.cpuInLongestMs;
  return figures;
}

void print(const char* what, const std::vector<Timed>& runs) {
  std::vector<double> shown, gap, cpu;
  for (const Timed& run : runs) {
    shown.push_back(run.shownMs);
    gap.push_back(run.longestGapMs);
    cpu.push_back(run.cpuInLongestGapMs);
  }
  std::printf(
      "%s (median of %zu): shown after %.1f ms, longest window-thread gap %.1f ms "
      "(its CPU %.1f ms)\n",
      what, runs.size(), median(shown), median(gap), median(cpu));
}

}  // namespace

int main(int argc, char** argv) {
  runOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  tindrel::initResources();
  const std::optional<GuiBenchArgs> args = parseGuiBenchArgs(argc, argv, "tindrel-bench-gui-open");
  if (!args)
    return 2;
  AnsweringDialogs dialogs;
  std::vector<Timed> opens, picks;
  std::size_t frames = 0;
  for (int run = 0; run < args->runs; ++run) {
    TForm1 form(dialogs);
    form.show();
    auto* files = form.findChild<QTableWidget*>(QStringLiteral("ListView1"));
    auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QApplication::processEvents();
    form.appendFileRows({args->gif});
    files->selectRow(0);
    // Until every frame is listed: a million are listed over passes of the event loop.
    opens.push_back(timed(
        [&] { form.ListView1Click(); },
        [&] { return form.FrameCount > 0 && std::size_t(list->count()) == form.FrameCount; }));
    frames = form.FrameCount;
    // Far along, and never a frame the cursor has kept: the first far pick of a new GIF.
    const int far = int(frames * 19 / 20);
    bool shown = false;
    QObject::connect(&form, &TForm1::frameShown,
                     [&](std::size_t f) { shown = shown || f == std::size_t(far); });
    picks.push_back(timed([&] { list->setCurrentRow(far); }, [&] { return shown; }));
  }
  std::printf("%s: %zu frames\n", argv[1], frames);
  print("open", opens);
  print("first far pick", picks);
  return 0;
}
