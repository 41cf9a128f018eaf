// Steps through every frame of a GIF in the main window as a user holding the Down key does:
// each step moves the frame list's current item (ListBox1Click activates the frame) and lets
// the window paint the preview. Prints the time per frame. Then picks frames at random, as
// clicks do, first with the window idle and then while "Split Selected" splits the same GIF:
// prints the time from each pick until the preview has painted that frame, and the longest
// time the window went without handling its events meanwhile.
//
//   bench_gui_preview GIF [PICKS]
//
// A 1000-frame GIF: ffmpeg -f lavfi -i testsrc2=size=480x360:rate=25 -frames:v 1000 g.gif
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb adds the X round trips).
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "bench/CpuTime.h"
#include "bench/GuiBench.h"
#include "window/app/Resources.h"
#include "window/app/Unit1.h"
#include "window/frames/PreviewCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::size_t(p * double(values.size() - 1) + 0.5)];
}

void printFigures(const char* what, const std::vector<double>& ms) {
  std::printf("%s: median %.3f ms, p95 %.3f ms, max %.3f ms\n", what, percentile(ms, 0.5),
              percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
}

// Counts the preview's paints, so the figures are known to include drawing.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

// Picks `picks` frames at random (fixed seed) and waits for each to be painted; the gaps are
// measured over all picks. `during` is called before each pick; false ends the picks early.
struct PickFigures {
  std::vector<double> latencyMs;
  double longestGapMs = 0;
  double cpuInLongestGapMs = 0;
};

PickFigures pickFrames(TForm1& form,
                       QListWidget& list,
                       int picks,
                       const std::function<bool()>& during) {
  PickFigures figures;
  std::mt19937 random(20);
  std::uniform_int_distribution<int> row(0, list.count() - 1);
  EventGapProbe gaps;
  gaps.start();
  for (int i = 0; i < picks && during(); ++i) {
    const int frame = row(random);
    if (frame == list.currentRow())
      continue;
    bool shown = false;
    QMetaObject::Connection done = QObject::connect(&form, &TForm1::frameShown, [&](std::size_t f) {
      shown = shown || f == std::size_t(frame);
    });
    const auto start = Clock::now();
    list.setCurrentRow(frame);
    while (!shown)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();  // the repaint
    figures.latencyMs.push_back(millisecondsSince(start));
    QObject::disconnect(done);
    // The window idles a moment between clicks, as a user's do.
    QEventLoop pause;
    QTimer::singleShot(30, &pause, &QEventLoop::quit);
    pause.exec();
  }
  gaps.stop();
  figures.longestGapMs = gaps.longestMs;
  figures.cpuInLongestGapMs = gaps.cpuInLongestMs;
  return figures;
}

void printPicks(const char* when, const PickFigures& figures) {
  if (figures.latencyMs.empty()) {
    std::printf("picks %s: none\n", when);
    return;
  }
  std::printf(
      "picks %s (%zu): pick to painted median %.1f ms, p95 %.1f ms, max %.1f ms; "
      "longest event gap %.1f ms (window-thread CPU in it %.1f ms)\n",
      when, figures.latencyMs.size(), percentile(figures.latencyMs, 0.5),
      percentile(figures.latencyMs, 0.95),
      *std::max_element(figures.latencyMs.begin(), figures.latencyMs.end()), figures.longestGapMs,
      figures.cpuInLongestGapMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s GIF [PICKS]\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tindrel::initResources();
  AnsweringDialogs dialogs;
  TForm1 form(dialogs);
  form.show();
  auto* ListView1 = form.findChild<QTableWidget*>(QStringLiteral("ListView1"));
  auto* ListBox1 = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  auto* Panel2 = form.findChild<QWidget*>(QStringLiteral("Panel2"));
  QApplication::processEvents();

  form.appendFileRows({QString::fromLocal8Bit(argv[1])});
  ListView1->selectRow(0);
  const auto loadStart = Clock::now();
  clickSelectedRow(form);
  QApplication::processEvents();
  const double loadMs = millisecondsSince(loadStart);
  const int frames = ListBox1->count();
  if (frames == 0) {
    std::fprintf(stderr, "%s: no frames (%s)\n", argv[1],
                 form.CurrentImage.loadResult().reason().c_str());
    return 1;
  }

  PaintCounter counter;
  Panel2->installEventFilter(&counter);
  ListBox1->setFocus();
  std::vector<double> stepMs;
  std::vector<double> stepCpuMs;
  stepMs.reserve(std::size_t(frames));
  stepCpuMs.reserve(std::size_t(frames));
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    if (i == 0) {
      ListBox1->setCurrentRow(0);
    } else {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(ListBox1, &down);
    }
    QApplication::processEvents();  // the preview's repaint happens here
    stepMs.push_back(millisecondsSince(start));
    stepCpuMs.push_back(threadCpuMs() - cpuStart);
  }
  const bool reachedEnd = form.CurrentFrameIndex == std::size_t(frames - 1);

  std::printf("%s: %d frames %ux%u, load + list %.1f ms\n", argv[1], frames,
              form.CurrentImage.width(), form.CurrentImage.height(), loadMs);
  printFigures("per frame, activate + paint, wall", stepMs);
  printFigures("per frame, activate + paint, CPU ", stepCpuMs);
  std::printf("preview paints: %d, last frame reached: %s\n", counter.paints,
              reachedEnd ? "yes" : "NO");

  const int picks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
  printPicks("idle", pickFrames(form, *ListBox1, picks, [] { return true; }));
  // The same GIF split meanwhile: the window shows the split's GIF when it starts, so the
  // picks begin after that.
  dialogs.folder = QDir::tempPath() + QStringLiteral("/tindrel-bench-gui-preview");
  freshFolder(dialogs.folder);
  ListView1->selectRow(0);
  bool gifShown = false;
  QObject::connect(&form.work(), &tindrel::WorkDriver::gifStarted,
                   [&gifShown] { gifShown = true; });
  form.Button5Click();
  while (form.work().busy() && !gifShown)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const PickFigures duringSplit =
      pickFrames(form, *ListBox1, picks, [&form] { return form.work().busy(); });
  const bool splitOutlasted = form.work().busy();
  runWorkToItsEnd(form);
  printPicks(splitOutlasted ? "during a split" : "during a split (ended before the last pick)",
             duringSplit);
  QDir(dialogs.folder).removeRecursively();
  return reachedEnd ? 0 : 1;
}
