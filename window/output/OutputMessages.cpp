/*
 * Turns the engine's progress and result values into display strings and keeps no state. Paths and
 * reasons that arrive as std::string go through shownPath before they are joined to other text.
 * exportMessage reuses failureText for the first failure, and writtenFilesText hands namesText
 * only a handful of names, however long the run was.
 */
#include "output/OutputMessages.h"

#include "common/NativePath.h"

namespace tindrel {

QString gifProgressText(const GifStarted& gif) {
  return QStringLiteral("Split Progress:%1/%2   ").arg(gif.number).arg(gif.count) +
         shownPath(gif.gifPath);
}

QString frameProgressText(std::size_t finished, std::size_t frameCount) {
  return QStringLiteral("%1/%2Frame").arg(finished).arg(frameCount);
}

QString failureText(const std::string& path, const std::string& reason) {
  return shownPath(path) + QStringLiteral(": ") + shownPath(reason);
}

QString exportMessage(const WriteSummary& summary) {
  if (summary.failed == 0 && !summary.cancelled)
    return QStringLiteral("Save Successful");
  if (summary.readFailure)
    return QStringLiteral("Save stopped: %1 of %2 frames written. The GIF: %3.")
        .arg(summary.written)
        .arg(summary.total)
        .arg(shownPath(summary.readFailure->reason()));
  // With no failure this can only be a cancel, because the first test has already returned for an
  // uncancelled export without failures.
  if (summary.failed == 0)
    return QStringLiteral("Save cancelled: %1 of %2 frames written.")
        .arg(summary.written)
        .arg(summary.total);
  // A cancelled export counts what was written, a failed one what was not: cancelled with 5 of 12
  // written and 2 failed, it reads "5 of 12 frames written; 2 could not be."
  QString text = summary.cancelled
                     ? QStringLiteral("Save cancelled: %1 of %2 frames written; %3 could not be.")
                           .arg(summary.written)
                           .arg(summary.total)
                           .arg(summary.failed)
                     : QStringLiteral("Save failed: %1 of %2 frames could not be written.")
                           .arg(summary.failed)
                           .arg(summary.total);
  if (const auto& first = summary.firstFailure)
    text += QLatin1Char(' ') + failureText(first->path, first->result.reason());
  return text;
}

QString namesText(const QStringList& names, std::size_t written, std::size_t total) {
  if (written < total)
    return QStringLiteral("%1 of %2 files").arg(written).arg(total);
  if (total <= 3)
    return names.join(QStringLiteral(", "));
  return QStringLiteral("%1 \u2026 %2 (%3 files)").arg(names.front(), names.back()).arg(total);
}

QString writtenFilesText(const QString& folder, std::size_t written, std::size_t total) {
  QStringList names;
  for (std::size_t i = 0; i < total && i < 4; ++i)
    names.append(QStringLiteral("%1.png").arg(i));
  // For 30 files the loop makes 0.png to 3.png and the last becomes 29.png, so namesText finds the
  // right front and back.
  if (total > 4)  // only the first and the last are shown
    names.back() = QStringLiteral("%1.png").arg(total - 1);
  return folder + QStringLiteral(": ") + namesText(names, written, total);
}

}  // namespace tindrel
