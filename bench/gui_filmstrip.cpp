// The filmstrip on a GIF of many frames, in the main window: how long opening the GIF takes with
// the strip and with it detached (as the window was before it), how long until the first
// thumbnail and the whole first screen of thumbnails are drawn, the same after jumping to the
// middle and to the end of the strip (as a drag of its scroll bar does), the longest time the
// window went without handling its events while the thumbnails came (opening excluded), and the
// peak memory of the process.
//
//   bench_gui_filmstrip GIF [RUNS] [WINDOW_HEIGHT]   (default: the window's first size)
//
// Runs offscreen without a display; under Xvfb (xvfb-run) it uses the real X window.
#include <sys/resource.h>
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/GuiBench.h"
#include "window/app/Resources.h"
#include "window/app/Unit1.h"
#include "window/frames/Filmstrip.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

bool screenFilled(Filmstrip& strip) {
  const auto shown = strip.visibleFrames();
  if (!shown)
    return false;
  for (std::size_t frame = shown->first; frame <= shown->second; ++frame)
    if (!strip.thumbnail(frame))
      return false;
  return true;
}

// Lets the window run until every thumbnail in view is drawn; the time to the first one that
// arrives and to the last one needed.
struct Fill {
  double firstMs = 0;
  double screenMs = 0;
};

Fill waitForScreen(Filmstrip& strip, Clock::time_point start) {
  Fill fill;
  bool any = false;
  QMetaObject::Connection first = QObject::connect(&strip, &Filmstrip::thumbnailReady, [&] {
    if (!any)
      fill.firstMs = millisecondsSince(start);
    any = true;
  });
  while (!screenFilled(strip))
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  fill.screenMs = millisecondsSince(start);
  if (!any)
    fill.firstMs = fill.screenMs;
  QObject::disconnect(first);
  QApplication::processEvents();  // their paint
  return fill;
}

// Lets the window run `ms` milliseconds, as a user looking at the strip does.
void idle(int ms) {
  QEventLoop pause;
  QTimer::singleShot(ms, &pause, &QEventLoop::quit);
  pause.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s GIF [RUNS] [WINDOW_HEIGHT]\n", argv[0]);
    return 2;
  }
  runOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  tindrel::initResources();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  AnsweringDialogs dialogs;
  TForm1 form(dialogs);
  if (argc > 3)
    form.resize(form.width(), std::atoi(argv[3]));
  form.show();
  auto* ListView1 = form.findChild<QTableWidget*>(QStringLiteral("ListView1"));
  auto* ListBox1 = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  auto* strip = form.findChild<Filmstrip*>(QStringLiteral("Filmstrip1"));
  QApplication::processEvents();
  const double rssBefore = peakRssMiB();
  form.appendFileRows({QString::fromLocal8Bit(argv[1])});

  auto open = [&] {
    ListView1->selectRow(0);
    const auto start = Clock::now();
    clickSelectedRow(form);
    QApplication::processEvents();  // the rows laid out and painted
    return std::pair(millisecondsSince(start), start);
  };

  // Opening with the strip detached from the frame list, then with it, alternately.
  std::vector<double> withoutMs;
  std::vector<double> withMs;
  for (int run = 0; run < runs; ++run) {
    strip->setModel(nullptr);
    withoutMs.push_back(open().first);
    strip->follow(*ListBox1);
    withMs.push_back(open().first);
  }
  if (ListBox1->count() == 0) {
    std::fprintf(stderr, "%s: no frames (%s)\n", argv[1],
                 form.CurrentImage.loadResult().reason().c_str());
    return 1;
  }

  const auto start = open().second;
  EventGapProbe gaps;  // from the first pass after opening: what the strip adds
  gaps.start();
  const Fill opened = waitForScreen(*strip, start);
  idle(300);
  QScrollBar& bar = *strip->verticalScrollBar();
  std::vector<std::pair<const char*, Fill>> jumps;
  for (auto [where, value] :
       {std::pair("middle", bar.maximum() / 2), std::pair("end", bar.maximum())}) {
    const auto jump = Clock::now();
    bar.setValue(value);
    jumps.emplace_back(where, waitForScreen(*strip, jump));
    idle(300);
  }
  gaps.stop();
  // A page at a time through the whole strip, each screen waited for: every thumbnail is made
  // once, and the cache has to drop most of them.
  const auto sweep = Clock::now();
  EventGapProbe sweepGaps;
  sweepGaps.start();
  std::size_t pages = 0;
  for (int value = 0;; value = std::min(bar.maximum(), value + bar.pageStep())) {
    bar.setValue(value);
    waitForScreen(*strip, Clock::now());
    ++pages;
    if (value == bar.maximum())
      break;
  }
  sweepGaps.stop();
  const double sweepMs = millisecondsSince(sweep);

  std::printf("%s: %d frames %ux%u, %d runs, window %dx%d\n", argv[1], ListBox1->count(),
              form.CurrentImage.width(), form.CurrentImage.height(), runs, form.width(),
              form.height());
  std::printf(
      "open (load + list + layout + paint): median %.1f ms with the strip, %.1f ms detached\n",
      median(withMs), median(withoutMs));
  std::printf("after opening: first thumbnail %.1f ms, first screen (%zu) %.1f ms\n",
              opened.firstMs, strip->visibleFrames()->second - strip->visibleFrames()->first + 1,
              opened.screenMs);
  for (const auto& [where, fill] : jumps)
    std::printf("jump to the %s: first thumbnail %.1f ms, screen %.1f ms\n", where, fill.firstMs,
                fill.screenMs);
  std::printf("longest event gap while thumbnails came %.1f ms (window-thread CPU in it %.1f ms)\n",
              gaps.longestMs, gaps.cpuInLongestMs);
  std::printf(
      "page by page through the strip: %zu pages in %.0f ms (%.2f ms a page), longest event gap "
      "%.1f ms (window-thread CPU in it %.1f ms)\n",
      pages, sweepMs, sweepMs / double(pages), sweepGaps.longestMs, sweepGaps.cpuInLongestMs);
  std::printf(
      "thumbnails made %zu, cache %.1f MiB of %.1f MiB; peak RSS %.1f MiB (%.1f MiB before "
      "opening)\n",
      strip->maker().madeCount(), double(strip->cache().bytes()) / 1048576.0,
      double(strip->cache().budget()) / 1048576.0, peakRssMiB(), rssBefore);
  return 0;
}
