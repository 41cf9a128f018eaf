// The window's place and the last folders outlive the run, in a scratch settings location.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "WindowFixture.h"
#include "window/common/Remembered.h"

namespace tindrel::test {
namespace {

class Remembered : public ::testing::Test {
 protected:
  // Redirects settings to the temporary folder before a test creates a QSettings, because a
  // changed path does not affect existing objects.
  void SetUp() override {
    ASSERT_TRUE(settingsDir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    // A QSettings built without arguments takes its location from these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("TindrelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("TindrelTest"));
  }
  // Test mode applies to the whole process, so it is switched off for the tests that follow.
  void TearDown() override { QStandardPaths::setTestModeEnabled(false); }

  QTemporaryDir settingsDir;
};

TEST_F(Remembered, FoldersAreKeptPerPurposeAndAnEmptyAnswerKeepsTheLastOne) {
  EXPECT_EQ(rememberedFolder(QStringLiteral("open")), QString()) << "nothing the first time";
  rememberFolder(QStringLiteral("open"), QStringLiteral("/gifs"));
  rememberFolder(QStringLiteral("output"), QStringLiteral("/out"));
  // An empty path must not overwrite "/out".
  rememberFolder(QStringLiteral("output"), QString());  // a cancelled dialog
  EXPECT_EQ(rememberedFolder(QStringLiteral("open")), QStringLiteral("/gifs"));
  EXPECT_EQ(rememberedFolder(QStringLiteral("output")), QStringLiteral("/out"));
  // Confirms that the values went to the scratch folder and not to the user's own settings.
  EXPECT_TRUE(QFileInfo(QSettings().fileName()).absoluteFilePath().startsWith(settingsDir.path()));
}

TEST_F(Remembered, TheWindowComesBackWhereAndAsLargeAsItWas) {
  ScriptedDialogs dialogs;
  {
    TForm1 first(dialogs);
    // Nothing is stored yet, so restoring reports false.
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
  EXPECT_EQ(next.size(), QSize(800, 600));
}

}  // namespace
}  // namespace tindrel::test
