// What the window shows is what it names and delivers: after a save, a split, an export or a
// switch of GIF, the status line, the frame list, the preview, Ctrl+C, a drag out and "Save
// Selected Frames" (its proposed name and its file) all hold the same frame.
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <string>

#include "WindowFixture.h"
#include "support/PngRead.h"
#include "window/common/NativePath.h"
#include "window/frames/PreviewBar.h"

namespace tindrel::test {
namespace {

// Frame colours; the frame picked (2) differs from the last one, which a save walks to.
const std::vector<std::uint8_t> kFirstGif = {0, 1, 2, 3, 1, 0};
const std::vector<std::uint8_t> kSecondGif = {3, 2, 1};

enum class Before { Nothing, SaveAll, SaveSelected, Split, ExportFrames, SwitchGif };

struct ShownCase {
  const char* name;
  Before before;
  const char* stem;  // of the GIF shown afterwards
  std::vector<std::uint8_t> colours;
  std::size_t frame;  // shown afterwards
};

void PrintTo(const ShownCase& c, std::ostream* out) {
  *out << c.name;
}

class ShownFrame : public WindowTest, public ::testing::WithParamInterface<ShownCase> {
 protected:
  QString newFolder(const QString& name) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
  }

  void run(Before before) {
    switch (before) {
      case Before::Nothing:
        break;
      case Before::SaveAll:
        dialogs.folderAnswers.push_back(newFolder(QStringLiteral("all")));
        form.Button3Click();
        finishWork();
        break;
      case Before::SaveSelected:
        // Ctrl-clicks: the current item stays where the pick left it.
        ui.ListBox1->clearSelection();
        for (int row : {1, 3})
          ui.ListBox1->item(row)->setSelected(true);
        dialogs.folderAnswers.push_back(newFolder(QStringLiteral("selected")));
        form.Button2Click();
        finishWork();
        break;
      case Before::Split:
        splitRowsInto({1}, newFolder(QStringLiteral("split")));
        break;
      case Before::ExportFrames:
        dialogs.exportAnswers.push_back([this](const ExportChoices& proposed) {
          ExportChoices chosen = proposed;
          chosen.which = ExportChoices::Which::All;
          chosen.folder = newFolder(QStringLiteral("export"));
          return std::optional<ExportChoices>(chosen);
        });
        ui.ExportFrames1->trigger();
        finishWork();
        break;
      case Before::SwitchGif:
        selectFileRows({1});
        form.ListView1Click();
        break;
    }
  }

  void expectColourOf(const QImage& image, std::uint8_t colour, const char* what) {
    ASSERT_FALSE(image.isNull()) << what;
    EXPECT_EQ(image.pixelColor(image.rect().center()), testColour(colour)) << what;
  }
};

TEST_P(ShownFrame, EveryCommandDeliversTheFrameTheWindowShowsAndNames) {
  const ShownCase& c = GetParam();
  showActive();
  openFiles({writeFile(QStringLiteral("first.gif"), solidFramesGif(6, 4, kFirstGif)),
             writeFile(QStringLiteral("second.gif"), solidFramesGif(6, 4, kSecondGif))});
  selectFileRows({0});
  form.ListView1Click();
  ui.ListBox1->setCurrentRow(2);

  run(c.before);
  ASSERT_FALSE(form.work().busy());
  showActive();                   // back from the results panel a split opens
  QApplication::processEvents();  // any repaint the command left pending
  const std::uint8_t colour = c.colours.at(c.frame);
  const QString fileName = QStringLiteral("%1-%2.png").arg(QLatin1String(c.stem)).arg(c.frame + 1);

  EXPECT_TRUE(ui.PreviewBar1->timingLabel->text().startsWith(
      QStringLiteral("Frame %1 of %2 ").arg(c.frame + 1).arg(c.colours.size())))
      << ui.PreviewBar1->timingLabel->text().toStdString();
  EXPECT_EQ(ui.ListBox1->currentRow(), int(c.frame)) << "the list marks the frame shown";
  expectColourOf(preview(), colour, "preview");

  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied && copied->hasFormat(QStringLiteral("image/png")));
  expectColourOf(QImage::fromData(copied->data(QStringLiteral("image/png")), "PNG"), colour,
                 "Ctrl+C");

  const std::unique_ptr<QMimeData> dragged = form.shownFrameMimeData(true);
  ASSERT_TRUE(dragged);
  ASSERT_EQ(dragged->urls().size(), 1);
  const QString draggedFile = dragged->urls().front().toLocalFile();
  EXPECT_EQ(QFileInfo(draggedFile).fileName(), fileName) << "dragged file";
  expectColourOf(QImage(draggedFile), colour, "dragged file");

  // One item selected by a ctrl-click, the current item left alone: Save Selected Frames saves
  // the frame shown under the name it proposes.
  ui.ListBox1->selectionModel()->select(ui.ListBox1->model()->index(int(c.frame), 0),
                                        QItemSelectionModel::ClearAndSelect);
  const QString saved = newFolder(QStringLiteral("one")) + QStringLiteral("/chosen.png");
  dialogs.pngFileAnswers.push_back(saved);
  form.Button2Click();
  finishWork();
  ASSERT_FALSE(dialogs.proposedNames.empty());
  EXPECT_EQ(QString::fromStdString(dialogs.proposedNames.back()), fileName) << "Save As name";
  std::string error;
  const RgbaImage written = readPngFile(nativePath(saved), &error);
  ASSERT_TRUE(error.empty()) << error;
  const Rgb& expected = kTestPalette.at(colour);
  ASSERT_FALSE(written.pixels.empty());
  EXPECT_EQ(std::vector<std::uint8_t>(written.pixels.begin(), written.pixels.begin() + 3),
            std::vector<std::uint8_t>(expected.begin(), expected.end()))
      << "Save Selected Frames";
  expectColourOf(preview(), colour, "preview after saving it");
}

INSTANTIATE_TEST_SUITE_P(
    Commands,
    ShownFrame,
    ::testing::Values(ShownCase{"Pick", Before::Nothing, "first", kFirstGif, 2},
                      ShownCase{"SaveAll", Before::SaveAll, "first", kFirstGif, 2},
                      // Each saved frame is shown in turn; the last one stays.
                      ShownCase{"SaveSelected", Before::SaveSelected, "first", kFirstGif, 3},
                      ShownCase{"Split", Before::Split, "second", kSecondGif, 0},
                      ShownCase{"ExportFrames", Before::ExportFrames, "first", kFirstGif, 2},
                      ShownCase{"SwitchGif", Before::SwitchGif, "second", kSecondGif, 0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tindrel::test
