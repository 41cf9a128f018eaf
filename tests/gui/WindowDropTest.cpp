// GIF files and folders dropped on the window join the file list as "Open" adds them.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>

#include "WindowFixture.h"

namespace tindrel::test {
namespace {

// Sends synthetic drag and drop events to the main window and checks which paths end up in the
// file list and what the note label says. The fixture's helper sends the enter event first and the
// drop only if that was accepted, so its result covers both stages. The files are real ones in the
// scratch folder, because folders are searched on disk.
class WindowDrop : public WindowTest {
 protected:
  QString gif(const QString& name) { return writeFile(name, solidFramesGif(2, 2, {0})); }
};

TEST_F(WindowDrop, FilesAreAddedInTheirOrderAndOthersAreLeftOutWithANote) {
  const QString b = gif(QStringLiteral("b.gif"));
  const QString a = gif(QStringLiteral("A.GIF"));
  const QString text = writeFile(QStringLiteral("notes.txt"), {'x'});
  const QString png = writeFile(QStringLiteral("frame.png"), {'x'});
  // This row is there before the drop, so dropping b and a behind it gives a, b, a.
  openFiles({a});

  ASSERT_TRUE(drop({b, text, a, png}));
  EXPECT_EQ(listedPaths(), (QStringList{a, b, a})) << "a duplicate is a new row, as with Open";
  EXPECT_TRUE(ui.ListView1->showGrid());
  EXPECT_EQ(ui.Label2->text(),
            QStringLiteral("2 dropped files are no GIFs and were not added: notes.txt, frame.png"))
      << "every file left out is named";

  // A drop with nothing to add is still accepted: the three rows stay and the note is replaced.
  ASSERT_TRUE(drop({text}));
  EXPECT_EQ(listedPaths().size(), 3);
  EXPECT_EQ(ui.Label2->text(),
            QStringLiteral("1 dropped file is no GIF and was not added: notes.txt"));

  ASSERT_TRUE(drop({b}));
  EXPECT_EQ(ui.Label2->text(), QString()) << "the note goes with the next clean drop";
}

TEST_F(WindowDrop, AFolderAddsItsGifsAndItsSubfoldersOnlyWithCtrl) {
  // The folders must exist first, as writing a file does not create them.
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gifs/deeper")));
  // Written before a.gif but expected after it, so the order of creation cannot pass for the
  // listed order.
  const QString second = gif(QStringLiteral("gifs/b.gif"));
  const QString first = gif(QStringLiteral("gifs/a.gif"));
  const QString deep = gif(QStringLiteral("gifs/deeper/c.gif"));
  writeFile(QStringLiteral("gifs/readme.txt"), {'x'});
  const QString folder = dir.filePath(QStringLiteral("gifs"));

  ASSERT_TRUE(drop({folder}));
  EXPECT_EQ(listedPaths(), (QStringList{first, second}));
  EXPECT_EQ(ui.Label2->text(), QString()) << "files inside a folder are not counted as left out";

  // Emptied so that the second drop's rows are compared alone.
  ui.ListView1->setRowCount(0);
  ASSERT_TRUE(drop({folder}, Qt::ControlModifier));
  EXPECT_EQ(listedPaths(), (QStringList{first, second, deep}));
  EXPECT_TRUE(dialogs.calls.empty()) << "no dialog for a drop";
}

TEST_F(WindowDrop, DropsWithoutFilesAreRefused) {
  QMimeData data;
  data.setText(QStringLiteral("just text"));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
}  // namespace tindrel::test
