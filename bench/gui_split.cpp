// The window's "Split Selected" against tindrel-split on the same GIF, run alternately.
// Usage: bench_gui_split GIF [RUNS] [TINDREL_SPLIT]
// Prints the median of RUNS runs (default 5) of each and their ratio. The window is shown on
// the platform Qt picks (offscreen when there is no display), so labels and preview really paint.
// TINDREL_SPLIT defaults to the tindrel-split next to this program.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/Unit1.h"

namespace {

// Answers every question with Yes and the folder picker with `folder`.
class AnsweringDialogs final : public tindrel::Dialogs {
 public:
  QStringList openGifFiles() override { return {}; }
  QString savePngFile() override { return {}; }
  QString pickFolder() override { return folder; }
  void information(const QString& text) override { lastMessage = text; }
  bool confirm(const QString&) override { return true; }

  QString folder;
  QString lastMessage;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int pngCount(const QString& folder) {
  int count = 0;
  for (const QFileInfo& sub : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
    count += int(QDir(sub.filePath()).entryList({QStringLiteral("*.png")}, QDir::Files).size());
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s GIF [RUNS] [TINDREL_SPLIT]\n", argv[0]);
    return 2;
  }
  const QString gif = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const QString command =
      argc > 3 ? QString::fromLocal8Bit(argv[3])
               : QCoreApplication::applicationDirPath() + QStringLiteral("/tindrel-split");
  const QString out = QDir::tempPath() + QStringLiteral("/tindrel-bench-gui-split");

  AnsweringDialogs dialogs;
  TForm1 form(dialogs);
  form.show();
  form.appendFileRows({gif});

  std::vector<double> windowMs;
  std::vector<double> commandMs;
  int windowPngs = 0;
  int commandPngs = 0;
  for (int run = 0; run < runs; ++run) {
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    dialogs.folder = out;
    form.ListView1->selectAll();
    QElapsedTimer clock;
    clock.start();
    form.Button5Click();
    windowMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    windowPngs = pngCount(out);
    if (dialogs.lastMessage != QStringLiteral("Split Successfully")) {
      std::fprintf(stderr, "window split: %s\n", qPrintable(dialogs.lastMessage));
      return 1;
    }

    QDir(out).removeRecursively();
    QDir().mkpath(out);
    clock.restart();
    const int exitCode =
        QProcess::execute(command, {QStringLiteral("-q"), QStringLiteral("-o"), out, gif});
    commandMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    commandPngs = pngCount(out);
    if (exitCode != 0) {
      std::fprintf(stderr, "%s exited with %d\n", qPrintable(command), exitCode);
      return 1;
    }
  }
  QDir(out).removeRecursively();

  const double window = median(windowMs);
  const double cli = median(commandMs);
  std::printf("%s: %d frames; median of %d runs\n", qPrintable(gif), windowPngs, runs);
  std::printf("window Split Selected  %9.1f ms\n", window);
  std::printf("tindrel-split          %9.1f ms  (%d PNGs)\n", cli, commandPngs);
  std::printf("window / command       %9.2fx  (target <= 1.3)\n", window / cli);
  return windowPngs == commandPngs ? 0 : 1;
}
