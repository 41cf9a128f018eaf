// Steps through every frame of a GIF in the main window as a user holding the Down key does:
// each step moves the frame list's current item (ListBox1Click activates the frame) and lets
// the window paint the preview. Prints the time per frame.
//
//   bench_gui_preview GIF
//
// A 1000-frame GIF: ffmpeg -f lavfi -i testsrc2=size=480x360:rate=25 -frames:v 1000 g.gif
// Runs offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb adds the X round trips).
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/CpuTime.h"
#include "tests/gui/ScriptedDialogs.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s GIF\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tindrel::initResources();
  tindrel::test::ScriptedDialogs dialogs;
  TForm1 form(dialogs);
  form.show();
  QApplication::processEvents();

  form.appendFileRows({QString::fromLocal8Bit(argv[1])});
  form.ListView1->selectRow(0);
  const auto loadStart = Clock::now();
  form.ListView1Click();
  QApplication::processEvents();
  const double loadMs = millisecondsSince(loadStart);
  const int frames = form.ListBox1->count();
  if (frames == 0) {
    std::fprintf(stderr, "%s: no frames (%s)\n", argv[1],
                 form.CurrentImage.loadResult().reason().c_str());
    return 1;
  }

  PaintCounter counter;
  form.Panel2->installEventFilter(&counter);
  form.ListBox1->setFocus();
  std::vector<double> stepMs;
  std::vector<double> stepCpuMs;
  stepMs.reserve(std::size_t(frames));
  stepCpuMs.reserve(std::size_t(frames));
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    if (i == 0) {
      form.ListBox1->setCurrentRow(0);
    } else {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(form.ListBox1, &down);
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
  return reachedEnd ? 0 : 1;
}
