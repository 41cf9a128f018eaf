// GIF files and folders dropped on the window join the file list as "Open" adds them.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include "app/DroppedGifs.h"
#include "app/Unit1.h"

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
  showBatchText(Label2, tindrel::ignoredFilesNote(dropped.ignoredFiles));
  event->acceptProposedAction();
}
