// Files and folders given on the command line join the file list as a drop adds them, the first
// is shown, and those that cannot be added are named.
#include <QDir>
#include <QLabel>
#include <string>

#include "WindowFixture.h"

namespace tindrel::test {
namespace {

// Builds small GIFs and stray files in the fixture's temporary folder, passes their paths to the
// window in one call, then reads back the list, the selection, the frame labels and the recorded
// dialog calls. Dialogs are recorded as strings, so an empty record proves that the user was told
// nothing. The last test instead checks stopping the window while no work is running.
class GivenFiles : public WindowTest {
 protected:
  QString gif(const QString& name, int frames = 1) {
    // Each frame is filled with palette index 1, which is why the preview is later compared with
    // testColour(1).
    return writeFile(name, solidFramesGif(2, 2, std::vector<std::uint8_t>(std::size_t(frames), 1)));
  }
  std::vector<int> selectedRows() const { return form.selectedFileRows(); }
};

TEST_F(GivenFiles, FilesAndFoldersJoinTheListAndTheFirstIsShown) {
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gifs/deeper")));
  const QString first = gif(QStringLiteral("first.gif"), 3);
  const QString b = gif(QStringLiteral("gifs/b.gif"));
  // Written after b.gif but expected before it, so creation order cannot pass for sorting.
  const QString a = gif(QStringLiteral("gifs/a.gif"));
  gif(QStringLiteral("gifs/deeper/c.gif"));
  // A non-GIF found inside a given folder is skipped silently; one named directly is reported.
  writeFile(QStringLiteral("gifs/readme.txt"), {'x'});

  form.openGivenFiles({first, dir.filePath(QStringLiteral("gifs")), first});

  EXPECT_EQ(listedPaths(), (QStringList{first, a, b, first}))
      << "in the order given, a folder's GIFs sorted, not its subfolders', duplicates kept";
  EXPECT_EQ(selectedRows(), std::vector<int>{0});
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 3 Frames"));
  EXPECT_EQ(frameItems(),
            (QStringList{QStringLiteral(" 1 "), QStringLiteral(" 2 "), QStringLiteral(" 3 ")}));
  EXPECT_EQ(preview().pixelColor(preview().rect().center()), testColour(1));
  EXPECT_TRUE(dialogs.calls.empty()) << "nothing to say";
}

TEST_F(GivenFiles, RelativePathsAreReadFromTheCurrentFolder) {
  const QString gifPath = gif(QStringLiteral("cat.gif"));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  form.openGivenFiles({QStringLiteral("cat.gif")});
  // The current folder belongs to the whole process, so it is put back before the check and before
  // other tests run.
  QDir::setCurrent(before);
  EXPECT_EQ(listedPaths(), QStringList{gifPath}) << "the list holds full paths";
}

TEST_F(GivenFiles, OneFileThatCannotBeAddedIsNamedInAMessage) {
  const QString missing = dir.filePath(QStringLiteral("missing.gif"));
  form.openGivenFiles({missing});
  EXPECT_EQ(listedPaths(), QStringList{});
  EXPECT_EQ(ui.Label1->text(), QString()) << "nothing shown";
  EXPECT_EQ(dialogs.calls,
            std::vector<std::string>{"information: " + missing.toStdString() + " does not exist"});
}

TEST_F(GivenFiles, SeveralFilesThatCannotBeAddedAreListedInTheDetails) {
  const QString text = writeFile(QStringLiteral("notes.txt"), {'x'});
  const QString fake = writeFile(QStringLiteral("fake.png"), {'x'});
  const QString cat = gif(QStringLiteral("cat.gif"), 2);
  const QString missing = dir.filePath(QStringLiteral("gone/missing.gif"));
  form.openGivenFiles({text, missing, cat, fake});

  EXPECT_EQ(listedPaths(), QStringList{cat});
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 2 Frames")) << "the first that was added";
  EXPECT_EQ(dialogs.calls, std::vector<std::string>{"information: 3 files were not added"});
  // Stops the test here if no details were recorded, since indexing an empty list is undefined.
  ASSERT_EQ(dialogs.details.size(), 1u);
  // The missing path comes first although it was given second; the two non-GIFs follow in the
  // order given.
  EXPECT_EQ(dialogs.details[0],
            (missing + " does not exist\n" + text + " is no GIF and was not added\n" + fake +
             " is no GIF and was not added")
                .toStdString());
}

TEST_F(GivenFiles, AStopSignalWhileIdleQuitsAtOnce) {
  int quits = 0;
  form.stopWorkThen([&quits] { ++quits; });
  // No events are processed in between, so the callback must have run inside the call itself.
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(dialogs.calls.empty()) << "nothing to ask";
}

}  // namespace
}  // namespace tindrel::test
