#pragma once
// Set-up shared by the window benchmarks that compare a window command with tindrel-split.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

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
