// The right-click menus, as viewers have them: on the preview (Copy Frame, Save Frame As…,
// Open Containing Folder, Show in Split Folder) and on the file list (Split, Remove, Open
// Folder, Properties), and the file's facts for Properties and the status line's tooltip.
#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringList>

#include "app/Unit1.h"
#include "common/Dialogs.h"
#include "common/NativePath.h"
#include "frames/FileFacts.h"
#include "frames/PreviewCanvas.h"

namespace {

// The menu owns the action it creates, so callers keep the pointer without deleting it. The name
// goes through fromLatin1, so it has to stay plain Latin-1.
QAction* namedAction(QMenu* menu, const char* name, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

// Panel2, ListView1, Button4 and Button5 must exist before this runs, and it must run before
// updateContextMenus, which uses the actions made here.
void TForm1::connectContextMenus() {
  PreviewMenu1 = new QMenu(this);
  PreviewMenu1->setObjectName(QStringLiteral("PreviewMenu1"));
  CopyFrame1 = namedAction(PreviewMenu1, "CopyFrame1", QStringLiteral("Copy Frame"));
  CopyFrame1->setShortcut(QKeySequence::Copy);  // shown; the window's own shortcut acts
  SaveFrameAs1 = namedAction(PreviewMenu1, "SaveFrameAs1", QStringLiteral("Save Frame As\u2026"));
  OpenContainingFolder1 =
      namedAction(PreviewMenu1, "OpenContainingFolder1", QStringLiteral("Open Containing Folder"));
  ShowInSplitFolder1 =
      namedAction(PreviewMenu1, "ShowInSplitFolder1", QStringLiteral("Show in Split Folder"));
  connect(CopyFrame1, &QAction::triggered, this, &TForm1::copyShownFrame);
  connect(SaveFrameAs1, &QAction::triggered, this, &TForm1::saveShownFrameAs);
  connect(OpenContainingFolder1, &QAction::triggered, this, [this] {
    if (!shownGifPath_.isEmpty())
      dialogs_.openFolder(QFileInfo(shownGifPath_).absolutePath());
  });
  connect(ShowInSplitFolder1, &QAction::triggered, this, [this] {
    // Looked up again on the click: the menu doesn't block the window, so the folder may have gone
    // since the entry was enabled.
    if (const QString folder = splitFolderOfShownGif(); !folder.isEmpty())
      dialogs_.openFolder(folder);
  });
  Panel2->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Panel2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Enabled states are worked out just before the menu appears, as popup() returns at once and
    // leaves no later point to set them.
    updateContextMenus();
    PreviewMenu1->popup(Panel2->mapToGlobal(at));
  });

  FileMenu1 = new QMenu(this);
  FileMenu1->setObjectName(QStringLiteral("FileMenu1"));
  SplitRows1 = namedAction(FileMenu1, "SplitRows1", QStringLiteral("Split"));
  RemoveRows1 = namedAction(FileMenu1, "RemoveRows1", QStringLiteral("Remove"));
  OpenRowFolder1 = namedAction(FileMenu1, "OpenRowFolder1", QStringLiteral("Open Folder"));
  Properties1 = namedAction(FileMenu1, "Properties1", QStringLiteral("Properties"));
  // Through the buttons, so each is off when its button is.
  connect(SplitRows1, &QAction::triggered, Button5, &QPushButton::click);
  connect(RemoveRows1, &QAction::triggered, Button4, &QPushButton::click);
  connect(OpenRowFolder1, &QAction::triggered, this, [this] {
    // With several rows selected, only the first one's folder opens.
    if (const std::vector<int> rows = selectedFileRows(); !rows.empty())
      dialogs_.openFolder(QFileInfo(filePathAt(rows.front())).absolutePath());
  });
  connect(Properties1, &QAction::triggered, this, &TForm1::showProperties);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    updateContextMenus();
    // A scroll area reports this position relative to its viewport, not its outer frame; mapping
    // from ListView1 itself would shift the menu by the header and border.
    FileMenu1->popup(ListView1->viewport()->mapToGlobal(at));
  });
}

void TForm1::updateContextMenus() {
  const bool frames = FrameCount > 0;
  CopyFrame1->setEnabled(frames);
  // Copying only reads the shown frame, so it stays on during a save; saving needs the work
  // driver, and saveShownFrameAs refuses while that is busy.
  SaveFrameAs1->setEnabled(frames && !work_.busy());
  OpenContainingFolder1->setEnabled(!shownGifPath_.isEmpty());
  ShowInSplitFolder1->setEnabled(!splitFolderOfShownGif().isEmpty());
  const bool rows = !selectedFileRows().empty();
  SplitRows1->setEnabled(Button5->isEnabled());
  RemoveRows1->setEnabled(Button4->isEnabled());
  OpenRowFolder1->setEnabled(rows);
  Properties1->setEnabled(rows);
}

// Gives the first result row for the shown GIF that wrote output and whose folder still exists, or
// an empty string. If the GIF was split twice and the first folder has been deleted, the second is
// returned.
QString TForm1::splitFolderOfShownGif() const {
  for (const tindrel::SplitResultRow& row : SplitResults1->rows()) {
    const bool wrote = row.outcome == tindrel::SplitResultRow::Outcome::Done ||
                       row.outcome == tindrel::SplitResultRow::Outcome::CutShort;
    if (wrote && row.gifPath == shownGifPath_ && QFileInfo(row.folder).isDir())
      return row.folder;
  }
  return {};
}

void TForm1::showProperties() {
  const std::vector<int> rows = selectedFileRows();
  if (rows.empty())
    return;
  const QString path = filePathAt(rows.front());
  // A listed file can vanish from disk at any time, so it is checked before its facts are read.
  if (!fileExists(path)) {
    dialogs_.information(doesNotExistText(path));
    return;
  }
  // showImage stored shownFacts_ for the shown GIF, which saves reading the file again. For
  // another row, or while a GIF is still opening, the file is opened here on the window's thread.
  const QStringList facts =
      path == shownGifPath_ && !opening()
          ? shownFacts_
          : tindrel::fileFacts(tindrel::FrameImage::open(tindrel::nativePath(path)), path);
  dialogs_.information(path + QStringLiteral("\n\n") + facts.join(QLatin1Char('\n')));
}
