/*
 * Asks and tells the user things through modal Qt dialogs, each blocking its caller until it is
 * closed. The file and folder pickers start in the folder last used for their purpose and store
 * the new one, with "open" kept apart from "output" so that saving elsewhere does not move where
 * files are opened. A cancelled dialog comes back as an empty result, nullopt or false. While
 * confirm() waits, closeQuestion() can answer it from code run by the box's event loop.
 */
#include "common/QtDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "common/ExportFramesDialog.h"
#include "common/Remembered.h"

namespace tindrel {

QStringList QtDialogs::openGifFiles() {
  const QString purpose = QStringLiteral("open");
  const QStringList paths =
      QFileDialog::getOpenFileNames(parent_, QStringLiteral("Open"), rememberedFolder(purpose),
                                    QStringLiteral("Animations (*.gif *.png *.apng *.webp *.avif);;"
                                                   "GIF File (*.gif);;PNG/APNG (*.png *.apng);;"
                                                   "WebP (*.webp);;AVIF (*.avif)"));
  if (!paths.isEmpty())
    rememberFolder(purpose, QFileInfo(paths.front()).absolutePath());
  return paths;
}

// Shares the "output" folder with pickFolder(), so either one starts where the other last ended.
QString QtDialogs::savePngFile(const QString& proposedName) {
  const QString purpose = QStringLiteral("output");
  QFileDialog dialog(parent_, QStringLiteral("Save As"), rememberedFolder(purpose),
                     QStringLiteral("PNG (*.png)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added when the typed name has no suffix: "walk" comes back as "walk.png".
  dialog.setDefaultSuffix(QStringLiteral("png"));
  if (!proposedName.isEmpty()) {
    dialog.selectFile(proposedName);
    // The stem selected, so typing replaces the name and keeps ".png".
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      // Only the last suffix is left out: for "walk.v2.png" the stem is "walk.v2", 7 characters. A
      // dialog without this line edit simply skips the step.
      const int stem = int(QFileInfo(proposedName).completeBaseName().size());
      // Delayed until the event loop of exec() runs, so that showing the dialog does not undo the
      // selection. With the edit as context, the call is dropped if the edit is gone by then.
      QTimer::singleShot(0, edit, [edit, stem] { edit->setSelection(0, stem); });
    }
  }
  // Qt asks before an existing file is replaced.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  const QString path = dialog.selectedFiles().front();
  rememberFolder(purpose, QFileInfo(path).absolutePath());
  return path;
}

QString QtDialogs::pickFolder() {
  // Not read-only: users make their output folder here instead of leaving the program.
  const QString purpose = QStringLiteral("output");
  const QString folder =
      QFileDialog::getExistingDirectory(parent_, QStringLiteral("Select Directory"),
                                        rememberedFolder(purpose), QFileDialog::ShowDirsOnly);
  // After a cancel the folder is empty, which rememberFolder() ignores, so the last real one is
  // kept.
  rememberFolder(purpose, folder);
  return folder;
}

void QtDialogs::information(const QString& text) {
  QMessageBox::information(parent_, QGuiApplication::applicationDisplayName(), text);
}

void QtDialogs::report(const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, parent_);
  box.setDetailedText(details);
  box.exec();
}

// The details list failures first, then the folder, then the files written, and parts without
// content are left out. The folder button exists only when the report names a folder.
void QtDialogs::endMessage(const EndReport& report) {
  QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), report.text,
                  QMessageBox::Ok, parent_);
  QStringList details;
  if (!report.failures.isEmpty())
    details << report.failures << QString();
  QPushButton* open = nullptr;
  if (!report.folder.isEmpty()) {
    open = box.addButton(QStringLiteral("Open Folder"), QMessageBox::ActionRole);
    details << QStringLiteral("Folder: ") + QDir::toNativeSeparators(report.folder);
  }
  if (!report.written.isEmpty())
    details << QStringLiteral("Files written:") << report.written;
  box.setDetailedText(details.join(QLatin1Char('\n')));
  box.exec();
  // A click on any button closes the box, so the folder is opened afterwards, when the box no
  // longer covers it.
  if (open && box.clickedButton() == open)
    openFolder(report.folder);
}

void QtDialogs::openFolder(const QString& folder) {
  // Without a file manager nothing would happen at all: the user is told, with the path.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
    information(QStringLiteral("No file manager could be started to show %1.")
                    .arg(QDir::toNativeSeparators(folder)));
}

// The dialog's browse button uses pickFolder(), and so the remembered output folder as well. The
// choices are copied out before the dialog goes.
std::optional<ExportChoices> QtDialogs::askExportChoices(const ExportChoices& proposed) {
  ExportFramesDialog dialog(
      proposed, [this] { return pickFolder(); }, parent_);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return dialog.choices();
}

bool QtDialogs::confirm(const QString& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.setDefaultButton(QMessageBox::Yes);
  // The box's event loop can lead to another confirm(). The outer question is kept here and put
  // back afterwards, so question_ names the innermost open box and never one that has left the
  // stack.
  const QPointer<QMessageBox> outer = std::exchange(question_, &box);
  const int answer = box.exec();
  question_ = outer;
  return answer == QMessageBox::Yes;
}

// Ends the open question as if No had been chosen, so the waiting confirm() returns false. Without
// an open question it does nothing.
void QtDialogs::closeQuestion() {
  if (question_)
    question_->done(QMessageBox::No);
}

}  // namespace tindrel
