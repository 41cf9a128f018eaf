// Awkward file and folder names through the window: opened from the dialog, split into their
// "Split-" folder, exported frame by frame and all at once, each file holding its frame.
#include <QDir>
#include <QLabel>
#include <string>

#include "WindowFixture.h"
#include "support/PngRead.h"
#include "window/common/NativePath.h"

namespace tindrel::test {
namespace {

const std::vector<std::uint8_t> kColours = {2, 0};  // frame 0 blue, frame 1 red

struct WindowPathCase {
  const char* name;
  const char* folder;  // holds the GIF and gets the output, under the test's folder
  QString gif;
};

void PrintTo(const WindowPathCase& c, std::ostream* out) {
  *out << c.name;
}

class PathsWindow : public WindowTest, public testing::WithParamInterface<WindowPathCase> {
 protected:
  // The PNG file holds frame `frame` of the GIF.
  static void expectFrameFile(const QString& path, int frame) {
    std::string error;
    const RgbaImage png = readPngFile(nativePath(path), &error);
    ASSERT_EQ(error, "") << path.toStdString();
    ASSERT_EQ(png.pixels.size(), 4u) << path.toStdString();
    const Rgb& colour = kTestPalette.at(kColours.at(std::size_t(frame)));
    EXPECT_EQ(Rgb({png.pixels[0], png.pixels[1], png.pixels[2]}), colour) << path.toStdString();
  }
};

TEST_P(PathsWindow, SplitAndExportWriteUnderTheNamesGiven) {
  const WindowPathCase& c = GetParam();
  const QString folder = dir.filePath(QString::fromUtf8(c.folder));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString gif = writeFile(QString::fromUtf8(c.folder) + QLatin1Char('/') + c.gif,
                                solidFramesGif(1, 1, kColours));
  openFiles({gif});
  ASSERT_EQ(listedPaths(), QStringList{gif});

  selectFileRows({0});
  dialogs.confirmAnswers.push_back(true);
  dialogs.folderAnswers.push_back(folder);
  form.Button5Click();
  finishWork();
  EXPECT_EQ(dialogs.calls.back(), "information: Split Successfully");
  EXPECT_EQ(ui.lblSplitProgressGIFTips->text(), QStringLiteral("Split Progress:1/1   ") + gif);
  const QString split = folder + QStringLiteral("/Split-") + c.gif;
  for (int i = 0; i < 2; ++i)
    expectFrameFile(split + QStringLiteral("/%1.png").arg(i), i);

  // Export into a folder and to a file of awkward names too.
  form.ListView1Click();
  ASSERT_EQ(form.FrameCount, 2u);
  const QString all = folder + QStringLiteral("/all ") + c.gif;
  ASSERT_TRUE(QDir().mkpath(all));
  dialogs.folderAnswers.push_back(all);
  form.Button3Click();
  finishWork();
  EXPECT_EQ(dialogs.calls.back(), "information: Save Successful");
  expectFrameFile(all + QStringLiteral("/1.png"), 0);
  expectFrameFile(all + QStringLiteral("/2.png"), 1);

  ui.ListBox1->setCurrentRow(1);
  const QString one = folder + QLatin1Char('/') + c.gif + QStringLiteral(".png");
  dialogs.pngFileAnswers.push_back(one);
  form.Button2Click();
  finishWork();
  EXPECT_EQ(dialogs.calls.back(), "information: Save Successful");
  expectFrameFile(one, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names,
    PathsWindow,
    testing::Values(WindowPathCase{"Spaces", "my gifs", QStringLiteral(" cat  in a hat .gif")},
                    WindowPathCase{"Quotes", "it's",
                                   QStringLiteral("say \"cheese\" 'n' `run`.gif")},
                    WindowPathCase{"NonAscii", "bilder ä", QString::fromUtf8("ünïcødé 猫 🐈.gif")},
                    WindowPathCase{"LeadingDash", "-in", QStringLiteral("-cat.gif")},
                    WindowPathCase{"ShellAndSeparatorCharacters", "$HOME",
                                   QStringLiteral("*?[a]; & | \\back\\slash $(x).gif")},
                    // "Split-" and the name fill the 255 bytes a file name may have.
                    WindowPathCase{"LongestName", "long", QString(245, QLatin1Char('n')) + ".gif"}),
    [](const testing::TestParamInfo<WindowPathCase>& tested) {
      return std::string(tested.param.name);
    });

}  // namespace
}  // namespace tindrel::test
