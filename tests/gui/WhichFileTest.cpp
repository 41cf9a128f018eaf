// The user always knows which frame, which file and where: the status line names the split's
// file for the frame shown, a cut GIF says so there and in the split's end message, and the
// end messages give the folder and the files written.
#include <QDir>
#include <QLabel>
#include <string>
#include <vector>

#include "WindowFixture.h"

namespace tindrel::test {
namespace {

class WhichFile : public WindowTest {
 protected:
  WhichFile() {
    QDir().mkpath(out);
    form.work().setLockstep(true);
  }

  QString status() const { return ui.PreviewBar1->timingLabel->text(); }

  void split(const std::vector<int>& rows) { splitRowsInto(rows, out); }

  QString out = dir.filePath(QStringLiteral("out"));
};

struct CutCase {
  const char* name;
  std::size_t bytesCut;  // from the end of a 3-frame GIF
  bool cut;              // whole frames without the trailer are a whole file, as browsers take it
  const char* status;    // with the first frame shown
};

void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.name;
}

class CutGif : public WhichFile, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutGif, TheStatusLineAndTheSplitsMessageSayTheFileEndsEarly) {
  const CutCase& c = GetParam();
  std::vector<std::uint8_t> bytes = solidFramesGif(4, 4, {0, 1, 2});
  bytes.resize(bytes.size() - c.bytesCut);
  const QString path = writeFile(QStringLiteral("cut.gif"), bytes);
  openFiles({path});
  selectFileRows({0});
  form.ListView1Click();
  EXPECT_EQ(status(), QString::fromUtf8(c.status));

  split({0});
  ASSERT_FALSE(dialogs.ends.empty());
  const QString expected =
      !c.cut ? QStringLiteral("Split Successfully")
             : QStringLiteral("Split finished: 0 of 1 GIF done, 1 cut short.\n") + path +
                   QStringLiteral(": the file ends early: 3 frames could be read");
  EXPECT_EQ(dialogs.ends.back().text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    CutGif,
    ::testing::Values(CutCase{"Whole", 0, false, "Frame 1 of 3 · 100 ms* · split file 0.png"},
                      CutCase{"WithoutItsTrailer", 1, false,
                              "Frame 1 of 3 · 100 ms* · split file 0.png"},
                      CutCase{"InsideTheLastFrame", 4, true,
                              "Frame 1 of 3 read, file ends early · 100 ms* · split file 0.png"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(WhichFile, TheSplitsEndMessageGivesTheFolderAndEachGifsFiles) {
  openFiles({writeFile(QStringLiteral("a.gif"), solidFramesGif(4, 4, {0, 1})),
             writeFile(QStringLiteral("b.gif"), solidFramesGif(4, 4, {0, 1, 2, 3, 0, 1}))});
  split({0, 1});
  ASSERT_EQ(dialogs.ends.size(), 1u);
  const EndReport& end = dialogs.ends.back();
  EXPECT_EQ(end.text, QStringLiteral("Split Successfully"));
  EXPECT_EQ(end.folder, out) << "what Open Folder opens";
  EXPECT_EQ(end.written,
            (QStringList{out + QStringLiteral("/Split-a.gif: 0.png, 1.png"),
                         out + QStringLiteral("/Split-b.gif: 0.png \u2026 5.png (6 files)")}));
}

TEST_F(WhichFile, SaveAllsEndMessageGivesTheFolderAndTheFiles) {
  showGif(QStringLiteral("a.gif"), solidFramesGif(4, 4, {0, 1, 2, 3}));
  dialogs.folderAnswers.push_back(out);
  form.Button3Click();
  finishWork();
  ASSERT_EQ(dialogs.ends.size(), 1u);
  EXPECT_EQ(dialogs.ends.back().text, QStringLiteral("Save Successful"));
  EXPECT_EQ(dialogs.ends.back().folder, out);
  EXPECT_EQ(dialogs.ends.back().written,
            QStringList{QStringLiteral("1.png \u2026 4.png (4 files)")});
}

}  // namespace
}  // namespace tindrel::test
