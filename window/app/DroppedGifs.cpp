#include "app/DroppedGifs.h"

#include <QDirIterator>
#include <QFileInfo>

#include "tindrel/Engine.h"

namespace tindrel {
namespace {

bool isGifName(const QString& path) {
  return path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}

// A PNG, WebP or AVIF by name and by its bytes (a .png that is no PNG is left out, as any other
// file).
bool isPngWebpOrAvif(const QString& path) {
  for (const char* suffix : {".png", ".apng", ".webp", ".avif"}) {
    if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
      return isPngWebpOrAvifFile(path.toStdString());
  }
  return false;
}

// In a folder, still PNG, WebP and AVIF pictures are passed over: a folder of earlier splits is
// full of them.
QStringList gifsInFolder(const QString& folder, bool recurse) {
  QStringList gifs;
  QDirIterator entries(folder,
                       {QStringLiteral("*.gif"), QStringLiteral("*.png"), QStringLiteral("*.apng"),
                        QStringLiteral("*.webp"), QStringLiteral("*.avif")},
                       QDir::Files | QDir::Readable,
                       recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (entries.hasNext()) {
    const QString path = entries.next();
    if (isGifName(path) || (isPngWebpOrAvif(path) && !isStillImage(path.toStdString())))
      gifs.append(path);
  }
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
    if (!entry.exists())
      dropped.missing.append(entry.absoluteFilePath());
    else if (entry.isDir())
      dropped.gifs += gifsInFolder(entry.absoluteFilePath(), recurse);
    else if (isGifName(entry.fileName()) || isPngWebpOrAvif(entry.absoluteFilePath()))
      dropped.gifs.append(entry.absoluteFilePath());
    else
      dropped.ignored.append(entry.absoluteFilePath());
  }
  return dropped;
}

QString ignoredFilesNote(const QStringList& ignoredFiles) {
  if (ignoredFiles.isEmpty())
    return {};
  const QString names = ignoredFiles.join(QStringLiteral(", "));
  if (ignoredFiles.size() == 1)
    return QStringLiteral("1 dropped file is no GIF and was not added: ") + names;
  return QStringLiteral("%1 dropped files are no GIFs and were not added: ")
             .arg(ignoredFiles.size()) +
         names;
}

}  // namespace tindrel
