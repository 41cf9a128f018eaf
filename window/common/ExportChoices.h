#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "tindrel/FramePlan.h"

namespace tindrel {

// What "Export Frames…" writes: the choices tindrel-split takes as --frames and --name, the
// folder the frames go straight into, and whether frames.json follows them.
struct ExportChoices {
  enum class Which { All, Selection, Range };

  Which which = Which::All;
  std::vector<std::size_t> selection;  // the frame list's chosen frames, ascending
  QString range = QStringLiteral("0-");
  int step = 1;  // every step-th frame of the range
  QString nameTemplate = QStringLiteral("{i}.png");
  QString folder;
  bool writeRecord = true;
  QString format = QStringLiteral("png");        // png, webp or jpeg, as --format
  int quality = 90;                              // jpeg
  QString background = QStringLiteral("white");  // jpeg: what transparency becomes
  bool sheet = false;                            // also sheet.png and sheet.json, as --sheet
  int sheetColumns = 0;                          // 0: near square
  int sheetPadding = 0;
  bool sheetOnly = false;  // the sheet instead of the frame files, as --sheet only
  bool sheetTrim = false;
  int sheetMax = int(SheetOptions::kDefaultMaxSide);
  QString duplicates = QStringLiteral("keep");  // keep, merge or once, as --duplicates
  std::size_t frameCount = 0;                   // of the shown GIF; not a choice
};

// The --frames list of these choices: empty for every frame, "3-5,9" for a selection, the range
// with "/step" on each of its ranges.
QString framesList(const ExportChoices& choices);
// The choices as the engine takes them, or why they cannot be written (empty when they can).
QString planOf(const ExportChoices& choices, FramePlan* plan);
// The frames chosen of the shown GIF, ascending.
std::vector<std::size_t> chosenFrames(const ExportChoices& choices);
// The first `count` file names, for the dialog's example; empty when the choices are wrong.
QStringList firstNames(const ExportChoices& choices, std::size_t count);

}  // namespace tindrel
