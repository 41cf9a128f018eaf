#include "window/common/QtDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace tindrel {

QStringList QtDialogs::openGifFiles() {
  const QStringList paths = QFileDialog::getOpenFileNames(
      parent_, QStringLiteral("Open"), lastGifFolder_, QStringLiteral("GIF File (*.gif)"));
  if (!paths.isEmpty())
    lastGifFolder_ = QFileInfo(paths.front()).absolutePath();
  return paths;
}

QString QtDialogs::savePngFile() {
  QFileDialog dialog(parent_, QStringLiteral("Save As"), QString(), QStringLiteral("PNG (*.png)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  // Qt asks before an existing file is replaced.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().front();
}

QString QtDialogs::pickFolder() {
  // ReadOnly takes away the dialog's new-folder button.
  return QFileDialog::getExistingDirectory(parent_, QStringLiteral("Select Directory"), QString(),
                                           QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
}

void QtDialogs::information(const QString& text) {
  QMessageBox::information(parent_, QStringLiteral("Tindrel"), text);
}

void QtDialogs::report(const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Tindrel"), text, QMessageBox::Ok,
                  parent_);
  box.setDetailedText(details);
  box.exec();
}

bool QtDialogs::confirm(const QString& text) {
  return QMessageBox::question(parent_, QStringLiteral("Confirm"), text,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

}  // namespace tindrel
