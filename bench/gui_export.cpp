// The window's "Save All Frames" against tindrel-split on the same GIF, run alternately: both
// write every frame through the encoder pool, so their time per frame should match.
// Usage: bench_gui_export GIF [RUNS] [TINDREL_SPLIT]
// Prints the median of RUNS runs (default 5) of each and their ratio. Only the save is timed for
// the window (the GIF is loaded once, as a click on its row does); the command's time includes
// its start and the opening of the GIF. TINDREL_SPLIT defaults to the tindrel-split next to this
// program.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/GuiBenchArgs.h"
#include "window/app/Dialogs.h"
#include "window/app/Resources.h"
#include "window/app/Unit1.h"

namespace {

// The folder picker answers `folder`; the closing message is kept.
class FolderDialogs final : public tindrel::Dialogs {
 public:
  QString folder;
  QString message;

  QStringList openGifFiles() override { return {}; }
  QString savePngFile() override { return {}; }
  QString pickFolder() override { return folder; }
  void information(const QString& text) override { message = text; }
  bool confirm(const QString&) override { return false; }
};

double medianOf(std::vector<double> ms) {
  std::nth_element(ms.begin(), ms.begin() + std::ptrdiff_t(ms.size() / 2), ms.end());
  return ms[ms.size() / 2];
}

qsizetype pngsBelow(const QString& folder) {
  qsizetype count = 0;
  QDir top(folder);
  count += top.entryList({QStringLiteral("*.png")}, QDir::Files).size();
  for (const QString& sub : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    count += QDir(top.filePath(sub)).entryList({QStringLiteral("*.png")}, QDir::Files).size();
  return count;
}

// An empty folder at `path`.
void freshFolder(const QString& path) {
  QDir(path).removeRecursively();
  QDir().mkpath(path);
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
  const int runs = args->runs;
  const QString& split = args->splitProgram;
  const QString& out = args->out;

  FolderDialogs dialogs;
  dialogs.folder = out;
  TForm1 form(dialogs);
  form.show();
  form.ShowGifFrames(gif);

  std::vector<double> windowMs;
  std::vector<double> splitMs;
  qsizetype windowPngs = 0;
  qsizetype splitPngs = 0;
  QElapsedTimer clock;
  for (int run = 0; run < runs; ++run) {
    freshFolder(out);
    clock.start();
    form.Button3Click();
    windowMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    windowPngs = pngsBelow(out);
    if (dialogs.message != QStringLiteral("Save Successful")) {
      std::fprintf(stderr, "Save All Frames: %s\n", qPrintable(dialogs.message));
      return 1;
    }

    freshFolder(out);
    clock.start();
    QProcess command;
    command.setStandardOutputFile(QProcess::nullDevice());
    command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    command.start(split, {QStringLiteral("-q"), QStringLiteral("-o"), out, gif});
    command.waitForFinished(-1);
    const int exitCode = command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    splitMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    splitPngs = pngsBelow(out);
    if (exitCode != 0) {
      std::fprintf(stderr, "%s exited with %d\n", qPrintable(split), exitCode);
      return 1;
    }
  }
  QDir(out).removeRecursively();

  const double window = medianOf(windowMs);
  const double command = medianOf(splitMs);
  std::printf("%s: %lld frames; median of %d runs\n", qPrintable(gif),
              static_cast<long long>(windowPngs), runs);
  std::printf("Save All Frames   %9.1f ms  %7.3f ms/frame\n", window,
              window / double(std::max<qsizetype>(1, windowPngs)));
  std::printf("tindrel-split     %9.1f ms  %7.3f ms/frame  (%lld PNGs)\n", command,
              command / double(std::max<qsizetype>(1, splitPngs)),
              static_cast<long long>(splitPngs));
  std::printf("window / command  %9.2fx\n", window / command);
  return windowPngs == splitPngs ? 0 : 1;
}
