/*
 * Words an export's closing message from the failed count alone: zero means success, otherwise the
 * counts come first and the first failure, if one is recorded, is appended.
 */
#include "window/output/ExportMessage.h"

#include <QByteArray>
#include <QFile>
#include <string>

namespace tindrel {
namespace {

QString displayPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

QString exportMessage(const WriteSummary& summary) {
  if (summary.failed == 0)
    return QStringLiteral("Save Successful");
  QString text = QStringLiteral("Save failed: %1 of %2 frames could not be written.")
                     .arg(summary.failed)
                     .arg(summary.total);
  if (const auto& first = summary.firstFailure) {
    // The two-argument arg fills both places at once, so a path holding %2 stays as it is.
    text += QStringLiteral(" %1: %2").arg(displayPath(first->path),
                                          displayPath(first->result.reason()));
  }
  return text;
}

}  // namespace tindrel
