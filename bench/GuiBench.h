#pragma once
// What the window benchmarks share: their arguments, dialogs that answer by themselves, running
// a command to its end, a probe of how long the window went without handling its events, and
// small helpers for folders and figures.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bench/CpuTime.h"
#include "window/app/Unit1.h"
#include "window/common/Dialogs.h"

struct GuiBenchArgs {
  QString gif;  // absolute path
  int runs = 5;
  QString splitProgram;  // tindrel-split to compare with
  QString out;           // scratch folder
};

// Without a display the window runs offscreen. Call before making the QApplication.
inline void runOffscreenWithoutDisplay() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// "GIF [RUNS] [TINDREL_SPLIT]"; prints the usage and gives nothing when GIF is missing.
inline std::optional<GuiBenchArgs> parseGuiBenchArgs(int argc, char** argv, const char* scratch) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s GIF [RUNS] [TINDREL_SPLIT]\n", argv[0]);
    return std::nullopt;
  }
  GuiBenchArgs args;
  args.gif = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  args.runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  args.splitProgram = argc > 3 ? QString::fromLocal8Bit(argv[3])
                               : QCoreApplication::applicationDirPath() + "/tindrel-split";
  args.out = QDir::tempPath() + "/" + scratch;
  return args;
}

// Answers every question with Yes and the folder picker with `folder`; keeps the last message.
class AnsweringDialogs final : public tindrel::Dialogs {
 public:
  QString folder;
  QString lastMessage;

  QStringList openGifFiles() override { return {}; }
  QString savePngFile(const QString&) override { return {}; }
  QString pickFolder() override { return folder; }
  void information(const QString& text) override { lastMessage = text; }
  void report(const QString& text, const QString&) override { lastMessage = text; }
  void endMessage(const tindrel::EndReport& report) override { lastMessage = report.text; }
  bool confirm(const QString&) override { return true; }
  std::optional<tindrel::ExportChoices> askExportChoices(
      const tindrel::ExportChoices& proposed) override {
    return proposed;
  }
  void openFolder(const QString&) override {}
};

// A click on the selected row, and the event loop until the window shows its file (opened off
// the window's thread).
inline void clickSelectedRow(TForm1& form) {
  form.ListView1Click();
  while (form.opening())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lets the event loop run until the window's split or save has ended.
inline void runWorkToItsEnd(TForm1& form) {
  if (!form.work().busy())
    return;
  QEventLoop loop;
  QObject::connect(&form.work(), &tindrel::WorkDriver::splitFinished, &loop, &QEventLoop::quit);
  QObject::connect(&form.work(), &tindrel::WorkDriver::exportFinished, &loop, &QEventLoop::quit);
  loop.exec();
}

// The longest time between two passes of the event loop while it runs (a zero-interval timer
// fires once per pass), and the window thread's own CPU time in the longest such gap: on a busy
// machine the wall time also counts the time the thread waited for a core.
class EventGapProbe {
 public:
  EventGapProbe() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double wallMs = double(sincePass_.nsecsElapsed()) / 1e6;
      const double cpuMs = threadCpuMs();
      if (wallMs > longestMs) {
        longestMs = wallMs;
        cpuInLongestMs = cpuMs - cpuAtPass_;
      }
      longestCpuMs = std::max(longestCpuMs, cpuMs - cpuAtPass_);
      sincePass_.restart();
      cpuAtPass_ = cpuMs;
    });
  }
  void start() {
    sincePass_.start();
    cpuAtPass_ = threadCpuMs();
    timer_.start(0);
  }
  void stop() { timer_.stop(); }
  double longestMs = 0;       // wall
  double cpuInLongestMs = 0;  // the thread's CPU time during that gap
  double longestCpuMs = 0;    // the most CPU time the thread spent between two passes

 private:
  QTimer timer_;
  QElapsedTimer sincePass_;
  double cpuAtPass_ = 0;
};

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// PNG files in `folder` and in its folders one level down.
inline int pngsBelow(const QString& folder) {
  QDir top(folder);
  auto count = int(top.entryList({QStringLiteral("*.png")}, QDir::Files).size());
  for (const QString& sub : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    count += int(QDir(top.filePath(sub)).entryList({QStringLiteral("*.png")}, QDir::Files).size());
  return count;
}

// An empty folder at `path`.
inline void freshFolder(const QString& path) {
  QDir(path).removeRecursively();
  QDir().mkpath(path);
}
