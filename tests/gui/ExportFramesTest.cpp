// "Save Selected Frames" and "Save All Frames": which files, holding which frames, and what the
// user is told.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QObject>
#include <functional>
#include <string>

#include "WindowFixture.h"
#include "support/PngRead.h"
#include "window/common/NativePath.h"

namespace tindrel::test {
namespace {

// Runs the window's two save commands on a small GIF and checks the PNG files written, the
// folder's contents and the exact sequence of dialogs. Answers for the pickers and questions are
// queued in `dialogs` before a command starts, and finishWork() has to run before results are
// read. Every frame is one solid colour, so reading a file back tells which frame it holds. Some
// tests also record paints, to tell a save that shows its frames from one that leaves the preview
// alone.
constexpr std::uint16_t kWidth = 5;
constexpr std::uint16_t kHeight = 3;

// Frames 1 and 4 have colours of their own, so a neighbour saved in their place shows.
const std::vector<std::uint8_t> kFiveFrames = {0, 1, 0, 0, 2};

// Records which frame is active at each paint of the watched widget.
class PaintRecorder : public QObject {
 public:
  PaintRecorder(QWidget* widget, const FrameImage& image) : image_(image) {
    widget->installEventFilter(this);
  }
  std::vector<std::size_t> frames;

 protected:
  // The filter sees the event before the widget handles it, so the index noted is the frame about
  // to be drawn. Returning false lets the paint go on as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      frames.push_back(image_.activeFrameIndex());
    return false;
  }

 private:
  const FrameImage& image_;
};

// Builds the expected picture with full opacity: 5 x 3 pixels, four bytes each, 60 bytes in all.
// An index outside the palette throws through at().
RgbaImage solidImage(std::uint8_t colourIndex) {
  const Rgb& c = kTestPalette.at(colourIndex);
  RgbaImage image;
  image.width = kWidth;
  image.height = kHeight;
  for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i)
    image.pixels.insert(image.pixels.end(), {c[0], c[1], c[2], 255});
  return image;
}

class ExportFrames : public WindowTest {
 protected:
  void SetUp() override { ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out"))); }

  // Loads a GIF of solid frames the way the user does: "Open", then a click on its row.
  void loadGif(const std::vector<std::uint8_t>& colours) {
    // Opening the file puts "openGifFiles" in the dialog calls, so a test that does not clear them
    // has to expect it first. The assertion at the end leaves only this helper, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    openFiles({writeFile(QStringLiteral("anim.gif"), solidFramesGif(kWidth, kHeight, colours))});
    selectFileRows({0});
    form.ListView1Click();
    ASSERT_EQ(form.FrameCount, colours.size());
  }

  // Selects these frame-list items as ctrl-clicks would, without moving the current item.
  void selectFrameItems(const std::vector<int>& rows) {
    // The frame shown follows the current item, not the selection, so a test that needs a certain
    // frame active calls setCurrentRow() instead.
    ui.ListBox1->clearSelection();
    for (int row : rows)
      ui.ListBox1->item(row)->setSelected(true);
  }

  // The two commands, waiting for the save they start.
  void saveSelected() {
    form.Button2Click();
    finishWork();
  }
  void saveAll() {
    form.Button3Click();
    finishWork();
  }

  QString out() const { return dir.filePath(QStringLiteral("out")); }
  QString outPath(const QString& name) const { return out() + QLatin1Char('/') + name; }

  // Everything in the folder, hidden entries included, so a left-over temporary file shows.
  static QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

  // The file is decoded and compared pixel by pixel, so the test does not depend on how the PNG is
  // compressed. compareRgba() gives an empty text when the pictures are equal.
  void expectFrameFile(const QString& path, std::uint8_t colourIndex) {
    std::string error;
    const RgbaImage written = readPngFile(nativePath(path), &error);
    ASSERT_TRUE(error.empty()) << path.toStdString() << ": " << error;
    EXPECT_EQ(compareRgba(solidImage(colourIndex), written), "") << path.toStdString();
  }

  // A save that ran ends with one information message, so this appends it to the dialogs expected
  // before it.
  std::vector<std::string> callsEndingWith(const std::vector<std::string>& dialogCalls,
                                           const QString& message) {
    std::vector<std::string> calls = dialogCalls;
    calls.push_back("information: " + message.toStdString());
    return calls;
  }
};

TEST_F(ExportFrames, SelectedFramesAreSavedUnderTheirItemTextsAndShownInTurn) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_NO_FATAL_FAILURE(loadGif(kFiveFrames));
  // Chosen in reverse on purpose: the files and the paints must still follow the list's order, 1
  // and then 4.
  selectFrameItems({4, 1});
  QApplication::processEvents();  // paints still pending from loading are not the export's
  PaintRecorder paints(ui.Panel2, form.CurrentImage);
  dialogs.folderAnswers.push_back(out());

  saveSelected();

  EXPECT_EQ(dialogs.calls,
            callsEndingWith({"openGifFiles", "pickFolder"}, QStringLiteral("Save Successful")));
  // The names are the item texts with their spaces, " 2 " and " 5 ", so frame 1 is saved as " 2
  // .png".
  EXPECT_EQ(entries(out()), (QStringList{QStringLiteral(" 2 .png"), QStringLiteral(" 5 .png")}));
  expectFrameFile(outPath(QStringLiteral(" 2 .png")), kFiveFrames[1]);
  expectFrameFile(outPath(QStringLiteral(" 5 .png")), kFiveFrames[4]);
  EXPECT_EQ(paints.frames, (std::vector<std::size_t>{1, 4}));
  // Saving a selection moves the preview along and leaves it on the last frame saved.
  EXPECT_EQ(form.CurrentFrameIndex, 4u);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 4u);
}

TEST_F(ExportFrames, AllFramesGoToOneBasedNamesReplacingOldFilesWithoutRepainting) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_NO_FATAL_FAILURE(loadGif({0, 1, 2}));
  // A middle frame is made current, so that a save which moved to the first or last frame would be
  // noticed afterwards.
  ui.ListBox1->setCurrentRow(1);
  // This old file causes the question about replacing, worded for a single file. Its text is no
  // PNG, so the read-back below fails unless it is really replaced.
  writeFile(QStringLiteral("out/2.png"), {'o', 'l', 'd'});
  QApplication::processEvents();
  PaintRecorder paints(ui.Panel2, form.CurrentImage);
  dialogs.folderAnswers.push_back(out());
  dialogs.confirmAnswers.push_back(true);

  saveAll();

  EXPECT_EQ(dialogs.calls, callsEndingWith({"openGifFiles", "pickFolder",
                                            "confirm: 1 file in " + out().toStdString() +
                                                " will be replaced. Replace it?"},
                                           QStringLiteral("Save Successful")));
  EXPECT_EQ(entries(out()), (QStringList{QStringLiteral("1.png"), QStringLiteral("2.png"),
                                         QStringLiteral("3.png")}));
  // File k holds frame k - 1, and in this GIF the colour index equals the frame index.
  for (std::uint8_t k = 1; k <= 3; ++k)
    expectFrameFile(outPath(QStringLiteral("%1.png").arg(k)), std::uint8_t(k - 1));
  EXPECT_TRUE(paints.frames.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 1u) << "the frame shown stays, also at repaints";
  EXPECT_EQ(form.CurrentFrameIndex, 1u);
}

TEST_F(ExportFrames, OneSelectedFrameGoesToTheChosenFileWithPngAdded) {
  struct Case {
    QString typed;
    QString written;
  };
  // PNG bytes are never written under another extension.
  const Case cases[] = {
      {QStringLiteral("frame"), QStringLiteral("frame.png")},
      {QStringLiteral("third.png"), QStringLiteral("third.png")},
      {QStringLiteral("shot.jpg"), QStringLiteral("shot.jpg.png")},
      {QStringLiteral("LOUD.PNG"), QStringLiteral("LOUD.PNG")},
  };
  ASSERT_NO_FATAL_FAILURE(loadGif({0, 1, 2}));
  ui.ListBox1->setCurrentRow(2);  // a click: selects ' 3 ' and activates frame 2
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    dialogs.calls.clear();
    // The picker's answer is the name as typed; the extension is added after the dialog has
    // closed, so the path written can differ from the path answered.
    dialogs.pngFileAnswers.push_back(outPath(c.typed));
    saveSelected();
    EXPECT_EQ(dialogs.calls, callsEndingWith({"savePngFile"}, QStringLiteral("Save Successful")));
    EXPECT_EQ(dialogs.proposedNames.back(), "anim-3.png")
        << "the GIF's stem and the frame's number";
    expectFrameFile(outPath(c.written), 2);
    // The end message opens the folder and names the file.
    ASSERT_FALSE(dialogs.ends.empty());
    EXPECT_EQ(dialogs.ends.back().folder, out());
    EXPECT_EQ(dialogs.ends.back().written, QStringList{c.written});
  }
  EXPECT_EQ(entries(out()),
            (QStringList{QStringLiteral("LOUD.PNG"), QStringLiteral("frame.png"),
                         QStringLiteral("shot.jpg.png"), QStringLiteral("third.png")}));

  // A name made here for a file that exists is asked about, since the dialog asked about
  // another name.
  dialogs.calls.clear();
  // shot.jpg itself does not exist, so the file dialog had no reason to ask. The name it turns
  // into, shot.jpg.png, was written by the loop above.
  dialogs.pngFileAnswers.push_back(outPath(QStringLiteral("shot.jpg")));
  dialogs.confirmAnswers.push_back(false);
  saveSelected();
  EXPECT_EQ(dialogs.calls.back(),
            "confirm: " + outPath(QStringLiteral("shot.jpg.png")).toStdString() +
                " already exists. Replace it?");
}

TEST_F(ExportFrames, WithoutAFrameChosenOrAGifLoadedNothingIsWritten) {
  EXPECT_FALSE(ui.Button2->isEnabled());
  EXPECT_FALSE(ui.Button3->isEnabled());
  // The handler is called directly although its button is disabled, so it has to check for itself
  // that a frame is chosen.
  saveSelected();
  // An answer is ready, but the expected calls contain no "pickFolder": the command must stop
  // before it asks.
  dialogs.folderAnswers.push_back(out());
  saveAll();  // says so plainly, asks for no folder
  EXPECT_EQ(dialogs.calls,
            (std::vector<std::string>{"information: please select one frame",
                                      "information: There are no frames to save: no GIF is "
                                      "loaded."}));

  ASSERT_NO_FATAL_FAILURE(loadGif({0, 1}));
  EXPECT_FALSE(ui.Button2->isEnabled()) << "no frame chosen";
  EXPECT_TRUE(ui.Button3->isEnabled());
  dialogs.calls.clear();
  saveSelected();
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"information: please select one frame"}));
  EXPECT_TRUE(entries(out()).isEmpty());
}

TEST_F(ExportFrames, CancelledDialogsWriteAndShowNothing) {
  // `selected` decides which dialog Button2Click opens: one frame asks for a file, several ask for
  // a folder. Button3Click takes all frames and needs no selection.
  struct Case {
    const char* what;
    std::vector<int> selected;
    void (TForm1::*command)();
    std::string dialog;
  };
  const Case cases[] = {
      {"one frame, save dialog", {1}, &TForm1::Button2Click, "savePngFile"},
      {"several frames, folder dialog", {0, 2}, &TForm1::Button2Click, "pickFolder"},
      {"all frames, folder dialog", {}, &TForm1::Button3Click, "pickFolder"},
  };
  ASSERT_NO_FATAL_FAILURE(loadGif({0, 1, 2}));
  // entries() does not look into sub-folders, so the test folder and the output folder are checked
  // separately.
  const QStringList before = entries(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selectFrameItems(c.selected);
    dialogs.calls.clear();
    (form.*c.command)();
    finishWork();
    // No answer was queued, which counts as a cancel here. The dialog must be the sole call, with
    // no end message after it.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{c.dialog}));
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(entries(out()).isEmpty());
  }
}

// A file that cannot be written is counted and named; "Save Successful" would be a lie.
TEST_F(ExportFrames, FilesThatCannotBeWrittenAreReportedWithTheFirstReason) {
  struct Case {
    const char* what;
    std::vector<int> selected;  // empty: "Save All Frames"
    const char* folder;         // under the test folder
    const char* blockedName;    // made a folder inside it, so no file can take that name
    bool readOnly;
    const char* message;  // after "Save failed: "; <D> is the chosen folder
    QStringList left;     // what the folder holds afterwards
  };
  // The first failure in writing order supplies the reason, so three failed frames still name just
  // 1.png. One blocked name does not stop the rest: with 2.png taken, 1.png and 3.png are written,
  // and the entry 2.png listed afterwards is the blocking folder.
  const Case cases[] = {
      {"all frames, folder gone",
       {},
       "gone",
       "",
       false,
       "3 of 3 frames could not be written. <D>/1.png: No such file or directory",
       {}},
      {"all frames, read-only folder",
       {},
       "out",
       "",
       true,
       "3 of 3 frames could not be written. <D>/1.png: Permission denied",
       {}},
      {"all frames, one name taken by a folder",
       {},
       "out",
       "2.png",
       false,
       "1 of 3 frames could not be written. <D>/2.png: Is a directory",
       {QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")}},
      {"several frames, one name taken by a folder",
       {0, 2},
       "out",
       " 3 .png",
       false,
       "1 of 2 frames could not be written. <D>/ 3 .png: Is a directory",
       {QStringLiteral(" 1 .png"), QStringLiteral(" 3 .png")}},
  };
  ASSERT_NO_FATAL_FAILURE(loadGif({0, 1, 2}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The output folder is rebuilt for each case, so files or blocking folders from the last one
    // cannot affect the expected contents.
    ASSERT_TRUE(QDir(out()).removeRecursively());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString folder = dir.filePath(QString::fromUtf8(c.folder));
    if (*c.blockedName) {
      ASSERT_TRUE(QDir(folder).mkdir(QString::fromUtf8(c.blockedName)));
    }
    if (c.readOnly) {
      // Reading and entering stay allowed, so entries() can still list the folder while creating a
      // file in it fails.
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
      if (QFileInfo(folder).isWritable()) {  // root writes anyway
        // The permission must be given back before the case is skipped, just as at the end of the
        // loop, so that the next case can delete and rebuild the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        continue;
      }
    }
    selectFrameItems(c.selected);
    dialogs.calls.clear();
    dialogs.folderAnswers.push_back(folder);

    if (c.selected.empty())
      saveAll();
    else
      saveSelected();

    const QString message = QStringLiteral("Save failed: ") +
                            QString::fromUtf8(c.message).replace(QStringLiteral("<D>"), folder);
    EXPECT_EQ(dialogs.calls, callsEndingWith({"pickFolder"}, message));
    EXPECT_EQ(entries(out()), c.left) << "written files stay, no temporary file is left";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  SCOPED_TRACE("one frame, chosen file in a folder that is gone");
  // A single frame takes the other path, through the file dialog, and must report a failure in the
  // same words, with the chosen file in place of a generated name.
  ui.ListBox1->setCurrentRow(0);
  const QString gone = dir.filePath(QStringLiteral("gone/frame.png"));
  dialogs.calls.clear();
  dialogs.pngFileAnswers.push_back(gone);
  saveSelected();
  EXPECT_EQ(dialogs.calls,
            callsEndingWith({"savePngFile"},
                            QStringLiteral("Save failed: 1 of 1 frames could not be written. "
                                           "%1: No such file or directory")
                                .arg(gone)));
}

}  // namespace
}  // namespace tindrel::test
