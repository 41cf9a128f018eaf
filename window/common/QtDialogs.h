#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "common/Dialogs.h"

namespace tindrel {

// The real dialogs: Qt's file dialogs and message boxes, centred on the main window.
class QtDialogs final : public Dialogs {
 public:
  // The window is set after it is built, since the window itself takes the dialogs.
  void setParentWindow(QWidget* window) { parent_ = window; }

  QStringList openGifFiles() override;
  QString savePngFile(const QString& proposedName) override;
  QString pickFolder() override;
  void information(const QString& text) override;
  void report(const QString& text, const QString& details) override;
  void endMessage(const EndReport& report) override;
  bool confirm(const QString& text) override;
  void closeQuestion() override;
  std::optional<ExportChoices> askExportChoices(const ExportChoices& proposed) override;
  void openFolder(const QString& folder) override;

 private:
  QPointer<QWidget> parent_;
  QPointer<QMessageBox> question_;  // the one confirm() has open
};

}  // namespace tindrel
