#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "common/ExportChoices.h"

namespace tindrel {

// What the end message of a split or save tells.
struct EndReport {
  QString text;         // the message itself
  QString failures;     // one a line; in the details
  QString folder;       // written into: "Open Folder" opens it in the file manager
  QStringList written;  // the files written there, one line each (runs of names shortened)
};

// Every dialog and message box the window shows, behind one small interface so tests can answer
// them from a script. Answers the user cancelled come back empty (or false).
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // "GIF File" (*.gif), several files; in the order the dialog returns them.
  virtual QStringList openGifFiles() = 0;
  // "PNG" (*.png), proposing `proposedName` (its stem selected) in the last output folder; a
  // name typed without extension gets ".png".
  virtual QString savePngFile(const QString& proposedName) = 0;
  // Directories only, prompt "Select Directory".
  virtual QString pickFolder() = 0;
  // A plain message with an OK button.
  virtual void information(const QString& text) = 0;
  // The same with a longer text the user can unfold (one line per item, e.g. per failure).
  virtual void report(const QString& text, const QString& details) = 0;
  // The end of a split or save: the text, an "Open Folder" button when a folder was written
  // into, and the failures, the folder and the files in the details.
  virtual void endMessage(const EndReport& report) = 0;
  // A Yes/No question; true only for Yes.
  virtual bool confirm(const QString& text) = 0;
  // Closes the question confirm() has open, as a No: the work it asked about has ended. Dialogs
  // that never stay open (scripts answering at once) have nothing to close.
  virtual void closeQuestion() {}
  // "Export Frames": which frames, their names, the folder and frames.json, starting from
  // `proposed`; nothing when cancelled. Only valid choices (planOf() has no objection) come back.
  virtual std::optional<ExportChoices> askExportChoices(const ExportChoices& proposed) = 0;
  // Shows `folder` in the file manager.
  virtual void openFolder(const QString& folder) = 0;
};

}  // namespace tindrel
