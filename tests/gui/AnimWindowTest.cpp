// Animated PNG, WebP and AVIF in the window: dropped files and folders join the list by their
// bytes, still pictures in a folder are passed over, and a clicked row shows its frames.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>

#include <QFileInfo>

#include "WindowFixture.h"

namespace tindrel::test {
namespace {

QString animFile(const char* name) {
  return QStringLiteral(TINDREL_CORPUS_DIR "/anim/") + QString::fromUtf8(name);
}

class AnimWindow : public WindowTest {
 protected:
  QString copy(const QString& from, const QString& name) {
    const QString to = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(from, to)) << to.toStdString();
    return to;
  }
};

TEST_F(AnimWindow, DroppedAnimationsAreListedAndStillPicturesInAFolderPassedOver) {
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mixed")));
  const QString apng = copy(animFile("generated/p03.png"), QStringLiteral("mixed/a.APNG"));
  const QString webp =
      copy(animFile("encoded/muybridge-lossy.webp"), QStringLiteral("mixed/b.webp"));
  const QString avif = copy(animFile("avif/f13-420-8b-f.avif"), QStringLiteral("mixed/c.AVIF"));
  copy(animFile("expected/p03.png/0.png"), QStringLiteral("mixed/still.png"));
  copy(animFile("avif/f17-400-12b-l.avif"), QStringLiteral("mixed/still.avif"));
  const QString fake = writeFile(QStringLiteral("fake.png"), {'x'});

  ASSERT_TRUE(drop({dir.filePath(QStringLiteral("mixed")), fake}));
  EXPECT_EQ(listedPaths(), (QStringList{apng, webp, avif}));
  EXPECT_EQ(ui.Label2->text(), QStringLiteral("1 dropped file is no GIF and was not added: ") +
                                   QFileInfo(fake).fileName())
      << "a .png that is no PNG is left out";

  // A still picture dropped by itself is taken, as the command takes one named.
  const QString still = dir.filePath(QStringLiteral("mixed/still.png"));
  ASSERT_TRUE(drop({still}));
  EXPECT_EQ(listedPaths().back(), still);

  selectFileRows({1});
  form.ListView1Click();
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 40 Frames"));
  selectFileRows({2});
  form.ListView1Click();
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 8 Frames"));
}

}  // namespace
}  // namespace tindrel::test
