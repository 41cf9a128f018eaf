// The window's "Save All Frames" and "Save Selected Frames" (every frame selected) against
// tindrel-split on the same GIF, run alternately: all three write every frame through the encoder
// pool, so their time per frame should match.
// Usage: bench_gui_export GIF [RUNS] [TINDREL_SPLIT]
// Prints the median of RUNS runs (default 5) of each and their ratio. Only the save is timed for
// the window (the GIF is loaded once, as a click on its row does); the command's time includes
// its start and the opening of the GIF. Also prints the longest time the window went without
// handling its events during each save. TINDREL_SPLIT defaults to the tindrel-split next to this
// program.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <cstdio>
#include <vector>

#include "bench/GuiBench.h"
#include "window/app/Resources.h"

namespace {

// Runs `command` of the window into a fresh `out` and returns its wall milliseconds, or a
// negative figure when it did not end with "Save Successful".
template <typename Command>
double timedSave(TForm1& form,
                 AnsweringDialogs& dialogs,
                 const QString& out,
                 EventGapProbe& gaps,
                 Command command) {
  freshFolder(out);
  QElapsedTimer clock;
  clock.start();
  gaps.start();
  command();
  runWorkToItsEnd(form);
  gaps.stop();
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  if (dialogs.lastMessage != QStringLiteral("Save Successful")) {
    std::fprintf(stderr, "save: %s\n", qPrintable(dialogs.lastMessage));
    return -1;
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  runOffscreenWithoutDisplay();
  QApplication app(argc, argv);
  tindrel::initResources();
  const std::optional<GuiBenchArgs> args =
      parseGuiBenchArgs(argc, argv, "tindrel-bench-gui-export");
  if (!args)
    return 2;
  const QString& gif = args->gif;
  const QString& out = args->out;

  AnsweringDialogs dialogs;
  dialogs.folder = out;
  TForm1 form(dialogs);
  form.show();
  auto* ListBox1 = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  form.ShowGifFrames(gif);

  std::vector<double> allMs;
  std::vector<double> selectedMs;
  std::vector<double> splitMs;
  EventGapProbe allGaps;
  EventGapProbe selectedGaps;
  int windowPngs = 0;
  int splitPngs = 0;
  for (int run = 0; run < args->runs; ++run) {
    allMs.push_back(timedSave(form, dialogs, out, allGaps, [&] { form.Button3Click(); }));
    windowPngs = pngsBelow(out);
    selectedMs.push_back(timedSave(form, dialogs, out, selectedGaps, [&] {
      ListBox1->selectAll();
      form.Button2Click();
    }));
    if (allMs.back() < 0 || selectedMs.back() < 0 || pngsBelow(out) != windowPngs)
      return 1;

    freshFolder(out);
    QElapsedTimer clock;
    clock.start();
    QProcess command;
    command.setStandardOutputFile(QProcess::nullDevice());
    command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    command.start(args->splitProgram, {QStringLiteral("-q"), QStringLiteral("-o"), out, gif});
    command.waitForFinished(-1);
    const int exitCode = command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    splitMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    splitPngs = pngsBelow(out);
    if (exitCode != 0) {
      std::fprintf(stderr, "%s exited with %d\n", qPrintable(args->splitProgram), exitCode);
      return 1;
    }
  }
  QDir(out).removeRecursively();

  const double frames = double(std::max(1, windowPngs));
  const double command = median(splitMs);
  std::printf("%s: %d frames; median of %d runs\n", qPrintable(gif), windowPngs, args->runs);
  std::printf(
      "                          wall   per frame  window / command  longest gap (its CPU, most "
      "CPU)\n");
  std::printf("Save All Frames      %9.1f ms %7.3f ms  %9.2fx  %9.1f ms (%.1f, %.1f ms)\n",
              median(allMs), median(allMs) / frames, median(allMs) / command, allGaps.longestMs,
              allGaps.cpuInLongestMs, allGaps.longestCpuMs);
  std::printf("Save Selected Frames %9.1f ms %7.3f ms  %9.2fx  %9.1f ms (%.1f, %.1f ms)\n",
              median(selectedMs), median(selectedMs) / frames, median(selectedMs) / command,
              selectedGaps.longestMs, selectedGaps.cpuInLongestMs, selectedGaps.longestCpuMs);
  std::printf("tindrel-split        %9.1f ms %7.3f ms  (%d PNGs)\n", command,
              command / double(std::max(1, splitPngs)), splitPngs);
  return windowPngs == splitPngs ? 0 : 1;
}
