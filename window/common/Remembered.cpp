/*
 * Reads and writes single values through short-lived QSettings objects, which find their store by
 * the application's organisation and name, so main() sets those before anything here is called.
 */
#include "common/Remembered.h"

#include <QSettings>
#include <QWidget>

namespace tindrel {
namespace {

QString folderKey(const QString& purpose) {
  return QStringLiteral("folders/") + purpose;
}

const QString kGeometryKey = QStringLiteral("window/geometry");

}  // namespace

QString rememberedFolder(const QString& purpose) {
  return QSettings().value(folderKey(purpose)).toString();
}

void rememberFolder(const QString& purpose, const QString& folder) {
  // An empty folder means a cancelled dialog and must not wipe the last good one.
  if (!folder.isEmpty())
    QSettings().setValue(folderKey(purpose), folder);
}

void saveWindowGeometry(const QWidget& window) {
  QSettings().setValue(kGeometryKey, window.saveGeometry());
}

bool restoreWindowGeometry(QWidget& window) {
  const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
  return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

}  // namespace tindrel
