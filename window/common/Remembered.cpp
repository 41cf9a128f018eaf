/*
 * Keeps folders and window layout in QSettings, each under a key built here, so that saving and
 * restoring agree on it.
 */
#include "common/Remembered.h"

#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace tindrel {
namespace {

QString folderKey(const QString& purpose) {
  return QStringLiteral("folders/") + purpose;
}

const QString kGeometryKey = QStringLiteral("window/geometry");

// The object name identifies the splitter between runs; renaming one loses its stored place.
QString splitterKey(const QSplitter& splitter) {
  return QStringLiteral("window/splitters/") + splitter.objectName();
}

}  // namespace

QString rememberedFolder(const QString& purpose) {
  return QSettings().value(folderKey(purpose)).toString();
}

// An empty folder, as from a cancelled picker, leaves the stored one alone.
void rememberFolder(const QString& purpose, const QString& folder) {
  if (!folder.isEmpty())
    QSettings().setValue(folderKey(purpose), folder);
}

void saveWindowGeometry(const QWidget& window) {
  QSettings settings;
  settings.setValue(kGeometryKey, window.saveGeometry());
  // Unnamed splitters are skipped, as they would all share one key.
  for (const QSplitter* splitter : window.findChildren<QSplitter*>())
    if (!splitter->objectName().isEmpty())
      settings.setValue(splitterKey(*splitter), splitter->saveState());
}

// The splitters are touched only after the window's geometry was accepted. One with nothing stored
// gets an empty state, which Qt rejects, so it keeps its present sizes.
bool restoreWindowGeometry(QWidget& window) {
  QSettings settings;
  const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
  if (geometry.isEmpty() || !window.restoreGeometry(geometry))
    return false;
  for (QSplitter* splitter : window.findChildren<QSplitter*>())
    if (!splitter->objectName().isEmpty())
      splitter->restoreState(settings.value(splitterKey(*splitter)).toByteArray());
  return true;
}

}  // namespace tindrel
