#include "common/QtDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "common/Remembered.h"

namespace tindrel {

QStringList QtDialogs::openGifFiles() {
  const QString purpose = QStringLiteral("open");
  const QStringList paths =
      QFileDialog::getOpenFileNames(parent_, QStringLiteral("Open"), rememberedFolder(purpose),
                                    QStringLiteral("Animations (*.gif *.png *.apng *.webp);;"
                                                   "GIF File (*.gif);;PNG/APNG (*.png *.apng);;"
                                                   "WebP (*.webp)"));
  if (!paths.isEmpty())
    rememberFolder(purpose, QFileInfo(paths.front()).absolutePath());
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
  // Not read-only: users make their output folder here instead of leaving the program.
  const QString purpose = QStringLiteral("output");
  const QString folder =
      QFileDialog::getExistingDirectory(parent_, QStringLiteral("Select Directory"),
                                        rememberedFolder(purpose), QFileDialog::ShowDirsOnly);
  rememberFolder(purpose, folder);
  return folder;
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
