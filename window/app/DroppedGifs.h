#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tindrel {

// What a drop on the window adds: the dropped GIF files in the order dropped, and for each
// dropped folder the GIFs inside it sorted by path (in its subfolders too when `recurse`).
struct DroppedGifs {
  QStringList gifs;
  QStringList ignored;  // dropped files that are no GIFs (by their extension, as Open filters)
  QStringList missing;  // dropped paths where nothing is (any more)
};

// Also what the files and folders given on the command line add.
DroppedGifs collectDroppedGifs(const QList<QUrl>& urls, bool recurse);

// The note for files left out, naming them: "2 dropped files are no GIFs and were not added:
// notes.txt, frame.png"; empty when none was.
QString ignoredFilesNote(const QStringList& ignoredFiles);

}  // namespace tindrel
