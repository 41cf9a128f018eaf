#include "app/DroppedGifs.h"

#include <QDirIterator>
#include <QFileInfo>

namespace tindrel {
namespace {

bool isGifName(const QString& path) {
  return path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}

QStringList gifsInFolder(const QString& folder, bool recurse) {
  QStringList gifs;
  QDirIterator entries(folder, {QStringLiteral("*.gif")}, QDir::Files | QDir::Readable,
                       recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (entries.hasNext())
    gifs.append(entries.next());
  gifs.sort();
  return gifs;
}

}  // namespace

DroppedGifs collectDroppedGifs(const QList<QUrl>& urls, bool recurse) {
  DroppedGifs dropped;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile())
      continue;
    const QFileInfo entry(url.toLocalFile());
    if (entry.isDir())
      dropped.gifs += gifsInFolder(entry.absoluteFilePath(), recurse);
    else if (isGifName(entry.fileName()))
      dropped.gifs.append(entry.absoluteFilePath());
    else
      ++dropped.ignoredFiles;
  }
  return dropped;
}

QString ignoredFilesNote(int ignoredFiles) {
  if (ignoredFiles == 0)
    return {};
  if (ignoredFiles == 1)
    return QStringLiteral("1 dropped file is no GIF and was not added");
  return QStringLiteral("%1 dropped files are no GIFs and were not added").arg(ignoredFiles);
}

}  // namespace tindrel
