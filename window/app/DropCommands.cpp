// GIF files and folders dropped on the window, or given on the command line, join the file list
// as "Open" adds them.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>

#include "app/DroppedGifs.h"
#include "app/Unit1.h"
#include "common/Dialogs.h"

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  // Ctrl while dropping takes the subfolders of a dropped folder too.
  const tindrel::DroppedGifs dropped = tindrel::collectDroppedGifs(
      event->mimeData()->urls(), event->modifiers().testFlag(Qt::ControlModifier));
  if (!dropped.gifs.isEmpty())
    appendFileRows(dropped.gifs);
  QStringList leftOut;  // named, so the user knows which ones
  for (const QString& path : dropped.ignored + dropped.missing)
    leftOut.append(QFileInfo(path).fileName());
  showBatchText(Label2, tindrel::ignoredFilesNote(leftOut));
  event->acceptProposedAction();
}

void TForm1::openGivenFiles(const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths)
    urls.append(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  // As a drop without Ctrl: a folder gives the GIFs in it, not those of its subfolders.
  const tindrel::DroppedGifs given = tindrel::collectDroppedGifs(urls, false);
  if (!given.gifs.isEmpty()) {
    const int first = ListView1->rowCount();
    appendFileRows(given.gifs);
    ListView1->selectRow(first);
    ListView1Click();
  }
  // Started from a file manager there is no terminal to read: the user is told in the window.
  QStringList leftOut;
  for (const QString& path : given.missing)
    leftOut.append(doesNotExistText(path));
  for (const QString& path : given.ignored)
    leftOut.append(path + QStringLiteral(" is no GIF and was not added"));
  if (leftOut.size() == 1)
    dialogs_.information(leftOut.front());
  else if (leftOut.size() > 1)
    dialogs_.report(QStringLiteral("%1 files were not added").arg(leftOut.size()),
                    leftOut.join(QLatin1Char('\n')));
}
