#pragma once

#include <QString>
#include <QStringList>

namespace tindrel {

// Every dialog and message box the window shows, behind one small interface so tests can answer
// them from a script. Answers the user cancelled come back empty (or false).
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // "GIF File" (*.gif), several files; in the order the dialog returns them.
  virtual QStringList openGifFiles() = 0;
  // "PNG" (*.png); a name typed without extension gets ".png".
  virtual QString savePngFile() = 0;
  // Directories only, prompt "Select Directory".
  virtual QString pickFolder() = 0;
  // A plain message with an OK button.
  virtual void information(const QString& text) = 0;
  // The same with a longer text the user can unfold (one line per item, e.g. per failure).
  virtual void report(const QString& text, const QString& details) = 0;
  // A Yes/No question; true only for Yes.
  virtual bool confirm(const QString& text) = 0;
};

}  // namespace tindrel
