// What viewers have taught users to expect: right-click menus on the preview and the file list,
// the file's facts in Properties, Space in the frame list plays, N past the last big change
// says so, and dropped files that were not added are named.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

#include "WindowFixture.h"

namespace tindrel::test {
namespace {

// Drives the real main window through right-click menus and keys, then reads what came out of it.
// Tests load small GIFs of plain colour, request a control's menu by emitting its signal, trigger
// an entry found by object name, and check the clipboard, the saved file, the list or the scripted
// dialogs' call log. Both menu helpers ask for the menu anew on each call, so an entry's state
// belongs to the current selection. The window must be active before keys are sent, and a save or
// split must have finished before its result is read.
class ViewerHabits : public WindowTest {
 protected:
  // Opens `menu` the way a right click on `control` does, then chooses `action` in it.
  void choose(QWidget* control, const char* menu, const char* action) {
    emit control->customContextMenuRequested(QPoint(4, 4));
    QMenu* shown = childNamed<QMenu>(form, menu);
    QAction* entry = childNamed<QAction>(form, action);
    // A failure here ends only this helper: the entry is not triggered, and the calling test goes
    // on to its own checks.
    ASSERT_TRUE(entry->isEnabled()) << action;
    // The action is triggered directly and needs no open menu, so the popup goes first and cannot
    // hold the input while the action runs.
    shown->close();
    entry->trigger();
  }
  bool enabledIn(QWidget* control, const char* action) {
    emit control->customContextMenuRequested(QPoint(4, 4));
    // Read before the menus close, while the state set for this request still stands.
    const bool enabled = childNamed<QAction>(form, action)->isEnabled();
    for (QMenu* menu : form.findChildren<QMenu*>())
      menu->close();
    return enabled;
  }
};

TEST_F(ViewerHabits, ThePreviewsMenuCopiesSavesAndShowsTheFoldersOfTheShownFrame) {
  showActive();
  showGif(QStringLiteral("clip.gif"), solidFramesGif(4, 4, {0, 2}));
  // Row 1 is the second frame, painted with palette colour 2. Both the copied and the saved pixel
  // must have that colour, and the proposed name counts from one: clip-2.png.
  ui.ListBox1->setCurrentRow(1);

  // Emptied first, so an image left by an earlier copy cannot satisfy the check.
  QGuiApplication::clipboard()->clear();
  choose(ui.Panel2, "PreviewMenu1", "CopyFrame1");
  const QImage copied = QImage::fromData(
      QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), "PNG");
  EXPECT_EQ(copied.pixelColor(0, 0), testColour(2));

  const QString saved = dir.filePath(QStringLiteral("mine.png"));
  dialogs.pngFileAnswers.push_back(saved);
  choose(ui.Panel2, "PreviewMenu1", "SaveFrameAs1");
  // The save is run by the work driver; without this wait the file might not be written yet when
  // it is read back.
  finishWork();
  EXPECT_EQ(dialogs.proposedNames.back(), "clip-2.png");
  EXPECT_EQ(QImage(saved).pixelColor(0, 0), testColour(2)) << "whatever the list's selection";

  choose(ui.Panel2, "PreviewMenu1", "OpenContainingFolder1");
  EXPECT_EQ(dialogs.calls.back(),
            "openFolder: " + QFileInfo(dir.path()).absoluteFilePath().toStdString());

  // Its split folder once a split has written it.
  EXPECT_FALSE(enabledIn(ui.Panel2, "ShowInSplitFolder1"));
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  splitRowsInto({0}, out);
  showActive();
  choose(ui.Panel2, "PreviewMenu1", "ShowInSplitFolder1");
  EXPECT_EQ(dialogs.calls.back(), "openFolder: " + out.toStdString() + "/Split-clip.gif");
}

TEST_F(ViewerHabits, TheFileListsMenuSplitsRemovesOpensTheFolderAndTellsTheFilesFacts) {
  showActive();
  openFiles({writeFile(QStringLiteral("one.gif"), solidFramesGif(6, 3, {0, 1, 2}))});
  selectFileRows({0});

  dialogs.calls.clear();
  choose(ui.ListView1, "FileMenu1", "Properties1");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  const QString facts = QString::fromStdString(dialogs.calls.back());
  // The playing time is the sum over the frames: three at 100 ms each give 300 ms. The texts are
  // decoded as UTF-8 because of the multiplication sign.
  for (const char* fact : {"6 \u00d7 3 px", "GIF", "3 frames", "plays 300 ms", "plays once"})
    EXPECT_TRUE(facts.contains(QString::fromUtf8(fact)))
        << facts.toStdString() << " lacks " << fact;

  choose(ui.ListView1, "FileMenu1", "OpenRowFolder1");
  EXPECT_EQ(dialogs.calls.back(),
            "openFolder: " + QFileInfo(dir.path()).absoluteFilePath().toStdString());

  choose(ui.ListView1, "FileMenu1", "SplitRows1");
  EXPECT_EQ(dialogs.calls.back(), "confirm: Split selected item?") << "as the button asks";
  // Queued before the entry is triggered, since the question is answered while the action runs.
  dialogs.confirmAnswers.push_back(true);
  choose(ui.ListView1, "FileMenu1", "RemoveRows1");
  EXPECT_EQ(dialogs.calls.back(), "confirm: Delete selected item?");
  EXPECT_EQ(ui.ListView1->rowCount(), 0);
  EXPECT_FALSE(enabledIn(ui.ListView1, "Properties1")) << "no row, no facts";
}

TEST_F(ViewerHabits, SpaceInTheFrameListPlaysAndNPastTheLastBigChangeSaysSo) {
  showActive();
  // One change, at frame 3: the only big one.
  showGif(QStringLiteral("one-change.gif"), solidFramesGif(4, 4, {0, 0, 0, 1, 1, 1}));
  ui.ListBox1->setFocus();
  QTest::keyClick(ui.ListBox1, Qt::Key_Space);
  EXPECT_TRUE(ui.Player1->isPlaying());
  QTest::keyClick(ui.ListBox1, Qt::Key_Space);
  EXPECT_FALSE(ui.Player1->isPlaying());

  // Rows count from zero and the status line from one, so row 3, where the colour changes from 0
  // to 1, is reported as frame 4.
  ui.ListBox1->setCurrentRow(3);
  QTest::keyClick(&form, Qt::Key_N);
  // The answer may come after the key press has returned, so the test polls the status line for up
  // to ten seconds.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return ui.PreviewBar1->timingLabel->text().startsWith(QStringLiteral("No big")); },
      10'000));
  EXPECT_EQ(ui.PreviewBar1->timingLabel->text(), QStringLiteral("No big change after frame 4"));
  EXPECT_EQ(ui.ListBox1->currentRow(), 3) << "nowhere to go: the frame stays";
  QTest::keyClick(&form, Qt::Key_N, Qt::ShiftModifier);
  EXPECT_EQ(ui.ListBox1->currentRow(), 3) << "frame 4 is the big change itself";
}

}  // namespace
}  // namespace tindrel::test
