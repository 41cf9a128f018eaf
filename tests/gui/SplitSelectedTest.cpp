// "Split Selected" and "Cancel Split" through the real window: label texts, messages and the PNG
// files written, also when the user acts during the split's pauses.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <algorithm>
#include <functional>
#include <set>

#include "WindowFixture.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/record/SplitDescription.h"
#include "support/PngRead.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/Engine.h"
#include "tindrel/FrameWriter.h"

namespace tindrel::test {
namespace {

const std::string kSuccess = "information: Split Successfully";
const std::string kAsked = "confirm: Split selected item?";

// Frame `i` of a numbered GIF is one solid colour that no other frame of the tests has.
Rgb frameColour(int number) {
  return {std::uint8_t(number), std::uint8_t(255 - number), std::uint8_t(number * 7)};
}

// A GIF of `count` frames numbered from `first`, each a 2 x 2 rectangle at the top left of a
// `side` x `side` screen with its own local palette.
std::vector<std::uint8_t> numberedGif(int count, int first = 0, std::uint16_t side = 2) {
  GifBuilder gif(side, side);
  gif.globalPalette({{0, 0, 0}});
  for (int i = 0; i < count; ++i) {
    BuiltFrame frame = frameFromRows(0, 0, {"00", "00"});
    frame.localPalette = {frameColour(first + i)};
    gif.frame(std::move(frame));
  }
  return gif.build();
}

// Every text a label took, read after each report of the work driver has been handled by the
// window (and by a final sample()).
class LabelHistory {
 public:
  LabelHistory(const QLabel* label, WorkDriver& work) : label_(label), last_(label->text()) {
    onEveryReport(work, context_, [this] { sample(); });
  }
  void sample() {
    if (label_->text() != last_)
      texts.append(last_ = label_->text());
  }
  QStringList texts;

 private:
  const QLabel* label_;
  QString last_;
  QObject context_;  // ends the connections with the history
};

class SplitSelected : public WindowTest {
 protected:
  // In lockstep, so that what a test does at a report lands before the split's next step.
  SplitSelected() {
    QDir().mkpath(out);
    form.work().setLockstep(true);
  }

  QString gif(const QString& name, int frames, int first = 0) {
    return writeFile(name, numberedGif(frames, first));
  }

  // A GIF whose split takes many passes of the event loop, so that a cancel after its first
  // finished frame surely leaves frames unwritten however many the pool holds in flight.
  QString longGif(const QString& name) {
    return writeFile(name, numberedGif(longGifFrames(), 0, kLongGifSide));
  }
  int longGifFrames() { return int(form.encoderPool().capacity()) * 4 + 16; }
  static constexpr std::uint16_t kLongGifSide = 1024;

  // Confirms, picks `out` and runs "Split Selected" on the rows selected now.
  void split() {
    dialogs.confirmAnswers.push_back(true);
    dialogs.folderAnswers.push_back(out);
    form.Button5Click();
    finishWork();
  }

  QString folder(const QString& name) const { return out + QStringLiteral("/") + name; }

  // "Save All Frames" of the first row's GIF into `out`, or "Split Selected", run to its end.
  void saveAllOrSplit(bool saveAll) {
    if (!saveAll) {
      split();
      return;
    }
    form.ListView1Click();
    dialogs.folderAnswers.push_back(out);
    form.Button3Click();
    finishWork();
  }

  // File names in a folder but the record, sorted by frame number; "missing" when there is no
  // such folder.
  static std::vector<std::string> filesIn(const QString& folder) {
    if (!QDir(folder).exists())
      return {"missing"};
    std::vector<std::string> names;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
      if (name != QLatin1String(tindrel::FramesRecord::kFileName))
        names.push_back(name.toStdString());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return std::atoi(a.c_str()) < std::atoi(b.c_str());
    });
    return names;
  }

  static std::vector<std::string> pngNames(int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i < to; ++i)
      names.push_back(std::to_string(i) + ".png");
    return names;
  }

  // `frames` of a GIF numbered from `first` are in `folder` as <i>.png, each with its colour.
  static void expectFrames(const QString& folder,
                           const std::vector<int>& frames,
                           int first = 0,
                           std::uint32_t side = 2) {
    for (int i : frames) {
      const std::string path = (folder + QStringLiteral("/%1.png").arg(i)).toStdString();
      std::string error;
      const RgbaImage png = readPngFile(path, &error);
      ASSERT_EQ(error, "") << path;
      ASSERT_EQ(png.width, side) << path;
      const Rgb expected = frameColour(first + i);
      EXPECT_EQ(Rgb({png.pixels[0], png.pixels[1], png.pixels[2]}), expected) << path;
    }
  }

  static std::vector<int> upTo(int count) {
    std::vector<int> all(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
      all[std::size_t(i)] = i;
    return all;
  }

  // Frames finished so far, read off "k/NFrame"; 0 before the first.
  int framesFinished() const {
    const QString text = ui.lblSplitProgressFrameTips->text();
    return text.endsWith(QStringLiteral("Frame")) ? text.section(QLatin1Char('/'), 0, 0).toInt()
                                                  : 0;
  }

  QString out = dir.filePath(QStringLiteral("out"));
};

// Workers: 0 encodes on the calling thread; with 4, GIFs are split side by side and each is
// shown as its turn comes.
class SplitSelectedPools : public SplitSelected, public ::testing::WithParamInterface<unsigned> {};

TEST_P(SplitSelectedPools, SplitsTheSelectedRowsInListOrderAndLeavesTheLastOneShown) {
  if (GetParam() > 0)
    form.setEncoderPool(std::make_unique<EncoderPool>(GetParam()));
  const QString a = gif(QStringLiteral("a.gif"), 3);
  const QString b = gif(QStringLiteral("b.gif"), 2);
  const QString c = gif(QStringLiteral("c.gif"), 4, 10);
  openFiles({a, b, c});
  selectFileRows({2, 0});
  dialogs.calls.clear();
  LabelHistory gifTips(ui.lblSplitProgressGIFTips, form.work());
  LabelHistory frameTips(ui.lblSplitProgressFrameTips, form.work());
  split();
  gifTips.sample();
  frameTips.sample();

  EXPECT_EQ(gifTips.texts, (QStringList{QStringLiteral("Split Progress:1/2   ") + a,
                                        QStringLiteral("Split Progress:2/2   ") + c}));
  EXPECT_EQ(frameTips.texts.last(), QStringLiteral("4/4Frame"));
  EXPECT_TRUE(frameTips.texts.contains(QStringLiteral("3/3Frame")));
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{kAsked, "pickFolder", kSuccess}));

  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-a.gif"))), pngNames(0, 3));
  expectFrames(folder(QStringLiteral("Split-a.gif")), upTo(3));
  for (const char* name : {"Split-a.gif", "Split-c.gif"})
    EXPECT_TRUE(tindrel::readFramesRecord(folder(QString::fromUtf8(name)).toStdString()))
        << name << " has the record of a complete split";
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-b.gif"))), std::vector<std::string>{"missing"});
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-c.gif"))), pngNames(0, 4));
  expectFrames(folder(QStringLiteral("Split-c.gif")), upTo(4), 10);

  // The last GIF split is the window's image, with frame 0 shown.
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 4 Frames"));
  EXPECT_EQ(frameItems(), (QStringList{QStringLiteral(" 1 "), QStringLiteral(" 2 "),
                                       QStringLiteral(" 3 "), QStringLiteral(" 4 ")}));
  EXPECT_EQ(form.FrameCount, 4u);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 0u);
  const QImage shown = preview();
  const Rgb first = frameColour(10);
  EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(first[0], first[1], first[2]));
}

INSTANTIATE_TEST_SUITE_P(Workers, SplitSelectedPools, ::testing::Values(0u, 4u));

TEST_F(SplitSelected, MissingFileIsReportedSkippedCountedAndAFailureOfTheRun) {
  const QString a = gif(QStringLiteral("a.gif"), 2);
  const QString gone = dir.filePath(QStringLiteral("gone.gif"));
  const QString c = gif(QStringLiteral("c.gif"), 1);
  openFiles({a, gone, c});
  selectFileRows({0, 1, 2});
  LabelHistory gifTips(ui.lblSplitProgressGIFTips, form.work());
  split();
  gifTips.sample();

  EXPECT_EQ(gifTips.texts, (QStringList{QStringLiteral("Split Progress:1/3   ") + a,
                                        gone + QStringLiteral(" does not exist"),
                                        QStringLiteral("Split Progress:2/3   ") + c}));
  EXPECT_EQ(dialogs.calls.back(), "information: Split finished: 2 of 3 GIFs done, 1 failed.\n" +
                                      gone.toStdString() + " does not exist")
      << "a missing file is a failure of its row";
  EXPECT_EQ(dialogs.details.back(), gone.toStdString() + " does not exist");
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-a.gif"))), pngNames(0, 2));
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-c.gif"))), pngNames(0, 1));
}

struct NothingCase {
  const char* name;
  std::vector<int> selected;
  std::deque<bool> confirmAnswers;
  std::deque<QString> folderAnswers;
  std::vector<std::string> asked;
};

void PrintTo(const NothingCase& c, std::ostream* out) {
  *out << c.name;
}

class SplitSelectedNotStarted : public SplitSelected,
                                public ::testing::WithParamInterface<NothingCase> {};

TEST_P(SplitSelectedNotStarted, ChangesNothing) {
  const NothingCase& c = GetParam();
  openFiles({gif(QStringLiteral("a.gif"), 2)});
  selectFileRows(c.selected);
  dialogs.calls.clear();
  dialogs.confirmAnswers = c.confirmAnswers;
  dialogs.folderAnswers = c.folderAnswers;
  EXPECT_EQ(ui.Button5->isEnabled(), !c.selected.empty()) << "on only with rows selected";
  form.Button5Click();

  EXPECT_EQ(dialogs.calls, c.asked);
  EXPECT_TRUE(QDir(out).isEmpty());
  EXPECT_EQ(ui.lblSplitProgressGIFTips->text(), QString());
  EXPECT_EQ(ui.lblSplitProgressFrameTips->text(), QString());
  EXPECT_EQ(ui.Label1->text(), QString());
  EXPECT_EQ(ui.ListBox1->count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SplitSelectedNotStarted,
    ::testing::Values(
        NothingCase{"NothingSelected",
                    {},
                    {true},
                    {QStringLiteral("/tmp")},
                    {"information: please select item!"}},
        NothingCase{"AnsweredNo", {0}, {false}, {QStringLiteral("/tmp")}, {kAsked}},
        NothingCase{"FolderPickerCancelled", {0}, {true}, {QString()}, {kAsked, "pickFolder"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SplitSelected, CancelSplitWhileIdleChangesNothingAndTheNextSplitRunsInFull) {
  openFiles({gif(QStringLiteral("a.gif"), 3)});
  EXPECT_FALSE(ui.Button8->isEnabled()) << "on only during a split";
  dialogs.confirmAnswers = {false, true};
  form.Button8Click();
  form.Button8Click();
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"openGifFiles", "confirm: Cancel Split?",
                                                     "confirm: Cancel Split?"}));
  EXPECT_EQ(ui.lblSplitProgressGIFTips->text(), QString());
  EXPECT_TRUE(QDir(out).isEmpty());

  selectFileRows({0});
  split();
  EXPECT_EQ(dialogs.calls.back(), kSuccess);
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-a.gif"))), pngNames(0, 3));
}

TEST_F(SplitSelected, CancelDuringASplitKeepsTheFramesWrittenFromTheLastDown) {
  const int n = longGifFrames();
  openFiles({longGif(QStringLiteral("long.gif")), gif(QStringLiteral("next.gif"), 2)});
  selectFileRows({0, 1});
  AtReport cancel(
      form.work(), [this] { return framesFinished() >= 1; },
      [this] {
        dialogs.confirmAnswers.push_back(true);
        form.Button8Click();
      });
  split();
  ASSERT_TRUE(cancel.ran);

  // The files are encoded walking forward and written last to first once the walk is past the
  // last frame; the cancel, taken at the first file's report, leaves just that one: frame N - 1,
  // whole, and the label counts it.
  const std::vector<std::string> written = filesIn(folder(QStringLiteral("Split-long.gif")));
  const int kept = int(written.size());
  ASSERT_EQ(kept, 1);
  EXPECT_EQ(written, pngNames(n - kept, n));
  std::vector<int> frames = upTo(n);
  expectFrames(folder(QStringLiteral("Split-long.gif")),
               std::vector<int>(frames.begin() + (n - kept), frames.end()), 0, kLongGifSide);
  EXPECT_EQ(ui.lblSplitProgressFrameTips->text(), QStringLiteral("%1/%2Frame").arg(kept).arg(n));
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-next.gif"))), std::vector<std::string>{"missing"});
  EXPECT_EQ(dialogs.calls.back(), "information: Split Cancel");
}

TEST_F(SplitSelected, CancelIsTakenWhileTheFramesBeforeTheLastAreComposed) {
  // A canvas so large that composing one frame uses up a step: the last frame, written first,
  // needs every frame before it composed, and a cancel meanwhile is taken before it is written.
  constexpr int kBigFrames = 100;
  const auto height = std::uint16_t(FrameWriter::kApproachPixelsPerStep / 2048);
  GifBuilder big(2048, height);
  big.globalPalette(kTestPalette);
  for (int i = 0; i < kBigFrames; ++i)
    big.frame(frameFromRows(0, 0, {"12", "21"}));
  openFiles({writeFile(QStringLiteral("big.gif"), big.build())});
  selectFileRows({0});
  AtReport cancel(
      form.work(), [this] { return ui.Label1->text() == QStringLiteral("Total 100 Frames"); },
      [this] {
        dialogs.confirmAnswers.push_back(true);
        form.Button8Click();
      });
  split();
  ASSERT_TRUE(cancel.ran);

  // Stopped before its first file: no empty folder is left behind.
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-big.gif"))), std::vector<std::string>{"missing"});
  EXPECT_EQ(dialogs.calls.back(), "information: Split Cancel");
}

TEST_F(SplitSelected, SecondGifOfTheSameNameGetsItsOwnFolder) {
  QDir(dir.path()).mkpath(QStringLiteral("one"));
  QDir(dir.path()).mkpath(QStringLiteral("two"));
  const QString first = gif(QStringLiteral("one/cat.gif"), 3);
  const QString second = gif(QStringLiteral("two/cat.gif"), 2, 20);
  openFiles({first, second, first});
  selectFileRows({0, 1, 2});
  split();

  EXPECT_EQ(dialogs.calls.back(), kSuccess);
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-cat.gif"))), pngNames(0, 3));
  expectFrames(folder(QStringLiteral("Split-cat.gif")), upTo(3));
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-cat.gif (2)"))), pngNames(0, 2));
  expectFrames(folder(QStringLiteral("Split-cat.gif (2)")), upTo(2), 20);
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-cat.gif (3)"))),
            std::vector<std::string>{"missing"})
      << "the same file again goes to its first folder";
}

struct FailureCase {
  const char* name;
  // Makes the fault for a GIF "bad.gif" of 3 frames and the destination; returns the path the
  // report must name.
  std::function<QString(const QString& gif, const QString& out)> makeFault;
  const char* reason;  // how the reason starts
  std::vector<std::string> badFolder;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class SplitSelectedFailure : public SplitSelected,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SplitSelectedFailure, IsReportedWhenItHappensAndAtTheEndNeverAsSuccess) {
  const FailureCase& c = GetParam();
  const QString bad = gif(QStringLiteral("bad.gif"), 3);
  const QString good = gif(QStringLiteral("good.gif"), 2);
  const QString faultPath = c.makeFault(bad, out);
  openFiles({bad, good});
  selectFileRows({0, 1});
  LabelHistory gifTips(ui.lblSplitProgressGIFTips, form.work());
  split();

  const QString report = faultPath + QStringLiteral(": ") + QString::fromLatin1(c.reason);
  EXPECT_TRUE(std::any_of(gifTips.texts.begin(), gifTips.texts.end(),
                          [&](const QString& text) { return text.startsWith(report); }))
      << "label texts: " << gifTips.texts.join(QStringLiteral(" | ")).toStdString();
  const std::string expected =
      "information: Split finished: 1 of 2 GIFs done, 1 failed.\n" + report.toStdString();
  EXPECT_EQ(dialogs.calls.back().substr(0, expected.size()), expected);
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-bad.gif"))), c.badFolder);
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-good.gif"))), pngNames(0, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SplitSelectedFailure,
    ::testing::Values(
        FailureCase{"NotAnImage",
                    [](const QString& gif, const QString&) {
                      QFile file(gif);
                      EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                      file.write("this is not a picture");
                      return gif;
                    },
                    "not a readable image",
                    {"missing"}},
        FailureCase{"FrameCannotBeWritten",
                    [](const QString& gif, const QString& out) {
                      // In an earlier stopped split of it (its marker names the GIF), so that
                      // it is redone in place.
                      const QString inTheWay = out + QStringLiteral("/Split-bad.gif/1.png");
                      EXPECT_TRUE(QDir().mkpath(inTheWay));
                      const tindrel::FramesRecord source = tindrel::describeSplit(
                          tindrel::FrameImage::open(gif.toStdString()), "bad.gif");
                      QFile marker(out + QStringLiteral("/Split-bad.gif/.tindrel-split"));
                      EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
                      marker.write(QByteArray::fromStdString(std::to_string(source.sourceBytes) +
                                                             ' ' + source.sourceSha256 + '\n'));
                      return inTheWay;
                    },
                    "file not writable",
                    {"0.png", "1.png", "2.png"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A link in the place of a GIF's folder, even one to nowhere, is not followed: the GIF goes to
// the next free name and the link stays as it was.
TEST_F(SplitSelected, ALinkInTheFolderPlaceIsLeftAndTheGifGoesBesideIt) {
  const QString bad = gif(QStringLiteral("bad.gif"), 3);
  const QString inTheWay = out + QStringLiteral("/Split-bad.gif");
  ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/folder"), inTheWay));
  openFiles({bad});
  selectFileRows({0});
  split();

  EXPECT_EQ(QFile::symLinkTarget(inTheWay), QStringLiteral("/nonexistent/folder"));
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-bad.gif (2)"))), pngNames(0, 3));
  EXPECT_EQ(dialogs.calls.back(), kSuccess);
}

TEST_F(SplitSelected, WorksOnWhatWasConfirmedWhateverTheUserDoesDuringAPause) {
  const QString a = longGif(QStringLiteral("a.gif"));
  const QString b = gif(QStringLiteral("b.gif"), 3, 30);
  const QString other = gif(QStringLiteral("other.gif"), 4, 50);
  openFiles({a, b});
  selectFileRows({0, 1});
  AtReport meddle(
      form.work(), [this] { return framesFinished() >= 1; },
      [&] {
        // One split at a time: the button is off, and the command refuses.
        EXPECT_FALSE(ui.Button5->isEnabled());
        form.Button5Click();
        // Delete both rows, add another GIF, preview it and pick its frame 2.
        selectFileRows({0, 1});
        dialogs.confirmAnswers.push_back(true);
        form.Button4Click();
        openFiles({other});
        selectFileRows({0});
        form.ListView1Click();
        ui.ListBox1->setCurrentRow(2);
      });
  split();
  ASSERT_TRUE(meddle.ran);

  EXPECT_NE(std::find(dialogs.calls.begin(), dialogs.calls.end(),
                      "information: A split is already running."),
            dialogs.calls.end());
  EXPECT_EQ(dialogs.calls.back(), kSuccess);
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-a.gif"))), pngNames(0, longGifFrames()));
  expectFrames(folder(QStringLiteral("Split-a.gif")), upTo(longGifFrames()), 0, kLongGifSide);
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-b.gif"))), pngNames(0, 3));
  expectFrames(folder(QStringLiteral("Split-b.gif")), upTo(3), 30);
  EXPECT_EQ(filesIn(folder(QStringLiteral("Split-other.gif"))),
            std::vector<std::string>{"missing"});
  EXPECT_EQ(listedPaths(), QStringList{other});
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 3 Frames")) << "b was split last";
}

struct CloseCase {
  const char* name;
  bool saveAll;  // else "Split Selected"
  bool stop;     // the answer to the question
  const char* question;
  const char* ending;  // the last dialog call
};

void PrintTo(const CloseCase& c, std::ostream* out) {
  *out << c.name;
}

class ClosingWhileWorking : public SplitSelected,
                            public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWhileWorking, AsksThenStopsAndClosesAfterTheFramesInFlightOrGoesOn) {
  const CloseCase& c = GetParam();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  const int n = longGifFrames();
  openFiles({longGif(QStringLiteral("long.gif"))});
  selectFileRows({0});
  form.show();
  const QString written = c.saveAll ? out : folder(QStringLiteral("Split-long.gif"));
  const auto filesWritten = [&] {
    return int(QDir(written).entryList({QStringLiteral("*.png")}, QDir::Files).size());
  };
  bool closedAtOnce = true;
  AtReport closing(
      form.work(), [&] { return filesWritten() >= 1; },
      [&] {
        dialogs.confirmAnswers.push_back(c.stop);
        closedAtOnce = form.close();
      });
  saveAllOrSplit(c.saveAll);
  ASSERT_TRUE(closing.ran);

  EXPECT_FALSE(closedAtOnce) << "the window waits for the work";
  EXPECT_NE(
      std::find(dialogs.calls.begin(), dialogs.calls.end(), std::string("confirm: ") + c.question),
      dialogs.calls.end());
  EXPECT_EQ(dialogs.calls.back(), c.ending);
  EXPECT_EQ(form.isVisible(), !c.stop);
  if (c.stop) {
    // Stopped at the first file's report: that file stays, no other is written, and a stopped
    // split has no record.
    EXPECT_EQ(filesWritten(), 1);
    EXPECT_FALSE(QDir(written).exists(QLatin1String(tindrel::FramesRecord::kFileName)));
  } else {
    EXPECT_EQ(filesWritten(), n);
  }
  if (!c.saveAll) {
    const std::vector<std::string> names = filesIn(written);
    EXPECT_EQ(names, pngNames(n - int(names.size()), n)) << "from the last frame down";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    ClosingWhileWorking,
    ::testing::Values(CloseCase{"SplitStopped", false, true,
                                "A split is running. Stop it and quit?",
                                "confirm: A split is running. Stop it and quit?"},
                      CloseCase{"SplitGoesOn", false, false,
                                "A split is running. Stop it and quit?",
                                "information: Split Successfully"},
                      CloseCase{"SaveStopped", true, true, "A save is running. Stop it and quit?",
                                "confirm: A save is running. Stop it and quit?"},
                      CloseCase{"SaveGoesOn", true, false, "A save is running. Stop it and quit?",
                                "information: Save Successful"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A stop signal stops a split or save as closing the window does, without asking, and the
// program quits once the frames in flight are written.
class StopSignalWhileWorking : public SplitSelected, public ::testing::WithParamInterface<bool> {};

TEST_P(StopSignalWhileWorking, StopsTheWorkWithoutAskingThenQuits) {
  const bool saveAll = GetParam();
  openFiles({longGif(QStringLiteral("long.gif"))});
  selectFileRows({0});
  form.show();
  const QString written = saveAll ? out : folder(QStringLiteral("Split-long.gif"));
  const auto filesWritten = [&] {
    return int(QDir(written).entryList({QStringLiteral("*.png")}, QDir::Files).size());
  };
  int quits = 0;
  bool busyAtQuit = true;
  AtReport stopping(
      form.work(), [&] { return filesWritten() >= 1; },
      [&] {
        form.stopWorkThen([&] {
          ++quits;
          busyAtQuit = form.work().busy();
        });
        EXPECT_EQ(quits, 0) << "not before the frames in flight are written";
      });
  const std::size_t callsBefore = dialogs.calls.size();
  saveAllOrSplit(saveAll);
  ASSERT_TRUE(stopping.ran);

  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(busyAtQuit);
  EXPECT_EQ(filesWritten(), 1) << "stopped at the first file's report";
  EXPECT_FALSE(QDir(written).exists(QLatin1String(tindrel::FramesRecord::kFileName)));
  for (std::size_t i = callsBefore; i < dialogs.calls.size(); ++i)
    EXPECT_EQ(dialogs.calls[i].rfind("information:", 0), std::string::npos)
        << "no end message: " << dialogs.calls[i];
  EXPECT_EQ(std::count_if(dialogs.calls.begin(), dialogs.calls.end(),
                          [](const std::string& call) {
                            return call.find("Stop it and quit?") != std::string::npos;
                          }),
            0);
  EXPECT_TRUE(form.isVisible()) << "the quit is the caller's";
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         StopSignalWhileWorking,
                         ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "Save" : "Split"; });

}  // namespace
}  // namespace tindrel::test
