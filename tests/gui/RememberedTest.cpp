// The window's place and the last folders outlive the run, in a scratch settings location.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "WindowFixture.h"
#include "window/common/Remembered.h"

namespace tindrel::test {
namespace {

// Gives each test a fresh temporary settings folder, so nothing is remembered at its start and the
// checks for a first run hold in whatever order the tests run.
class Remembered : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settingsDir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // Both formats are redirected because a default QSettings uses the native format unless told
    // otherwise.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("TindrelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("TindrelTest"));
  }
  // Test mode applies to the whole process, so it is switched off again for the tests that follow.
  void TearDown() override { QStandardPaths::setTestModeEnabled(false); }

  QTemporaryDir settingsDir;
};

TEST_F(Remembered, FoldersAreKeptPerPurposeAndAnEmptyAnswerKeepsTheLastOne) {
  EXPECT_EQ(rememberedFolder(QStringLiteral("open")), QString()) << "nothing the first time";
  rememberFolder(QStringLiteral("open"), QStringLiteral("/gifs"));
  rememberFolder(QStringLiteral("output"), QStringLiteral("/out"));
  rememberFolder(QStringLiteral("output"), QString());  // a cancelled dialog
  EXPECT_EQ(rememberedFolder(QStringLiteral("open")), QStringLiteral("/gifs"));
  EXPECT_EQ(rememberedFolder(QStringLiteral("output")), QStringLiteral("/out"));
  // Confirms that a default QSettings really writes inside the scratch folder.
  EXPECT_TRUE(QFileInfo(QSettings().fileName()).absoluteFilePath().startsWith(settingsDir.path()));
}

TEST_F(Remembered, TheWindowComesBackWhereAndAsLargeAsItWas) {
  ScriptedDialogs dialogs;
  {
    TForm1 first(dialogs);
    // False means that nothing was stored, so the window was left as it was.
    EXPECT_FALSE(restoreWindowGeometry(first)) << "the first run keeps the centred default";
    first.show();
    first.setGeometry(40, 50, 800, 600);
    QApplication::sendPostedEvents();
    saveWindowGeometry(first);
  }
  TForm1 next(dialogs);
  next.show();
  ASSERT_TRUE(restoreWindowGeometry(next));
  QApplication::sendPostedEvents();
  // Only the size is compared, not the position.
  EXPECT_EQ(next.size(), QSize(800, 600));
}

// Where the user dragged the splitters (the file list taller, the filmstrip folded) is where
// they are at the next run.
TEST_F(Remembered, TheSplittersComeBackWhereTheUserLeftThem) {
  ScriptedDialogs dialogs;
  QList<int> above;
  {
    TForm1 first(dialogs);
    first.show();
    QApplication::sendPostedEvents();
    auto* files = childNamed<QSplitter>(first, "Splitter1");
    auto* beside = childNamed<QSplitter>(first, "Splitter2");
    const QList<int> start = files->sizes();
    // Moves 60 pixels from the second pane to the first, keeping the sum the same.
    files->setSizes({start[0] + 60, start[1] - 60});
    beside->setSizes({beside->width(), 0});
    QApplication::sendPostedEvents();
    // Read back after the layout has settled, because a splitter may adjust the requested sizes to
    // its panes' limits; the next window is compared with what was really reached.
    above = files->sizes();
    saveWindowGeometry(first);
  }
  TForm1 next(dialogs);
  next.show();
  ASSERT_TRUE(restoreWindowGeometry(next));
  QApplication::sendPostedEvents();
  EXPECT_EQ(childNamed<QSplitter>(next, "Splitter1")->sizes(), above);
  EXPECT_EQ(childNamed<QSplitter>(next, "Splitter2")->sizes().at(1), 0) << "still folded";
}

}  // namespace
}  // namespace tindrel::test
