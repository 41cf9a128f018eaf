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

QString incompleteRunText(const QStringList& failures, std::size_t rowCount) {
  return QStringLiteral("Split finished: %1 of %2 GIFs could not be split completely. ")
             .arg(failures.size())
             .arg(rowCount) +
         failures.front();
}

QString exportMessage(const WriteSummary& summary) {
  if (summary.failed == 0 && !summary.cancelled)
    return QStringLiteral("Save Successful");
  if (summary.readFailure)
    return QStringLiteral("Save stopped: %1 of %2 frames written. The GIF: %3.")
        .arg(summary.written)
        .arg(summary.total)
        .arg(shownPath(summary.readFailure->reason()));
  if (summary.failed == 0)
    return QStringLiteral("Save cancelled: %1 of %2 frames written.")
        .arg(summary.written)
        .arg(summary.total);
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

}  // namespace tindrel
