#include "window/output/ExportMessage.h"

#include <QByteArray>
#include <QFile>
#include <string>

namespace tindrel {
namespace {

QString displayPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The writer's reasons start with "cannot write <path>: "; the message names the path once.
std::string reasonWithoutPath(const std::string& reason, const std::string& path) {
  const std::string prefix = "cannot write " + path + ": ";
  return reason.compare(0, prefix.size(), prefix) == 0 ? reason.substr(prefix.size()) : reason;
}

}  // namespace

QString exportMessage(const WriteSummary& summary) {
  if (summary.failed == 0)
    return QStringLiteral("Save Successful");
  QString text = QStringLiteral("Save failed: %1 of %2 frames could not be written.")
                     .arg(summary.failed)
                     .arg(summary.total);
  if (const auto& first = summary.firstFailure) {
    text += QStringLiteral(" %1: %2").arg(
        displayPath(first->path),
        displayPath(reasonWithoutPath(first->result.reason(), first->path)));
  }
  return text;
}

}  // namespace tindrel
