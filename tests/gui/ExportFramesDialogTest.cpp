// "Export Frames…": the dialog's checks and example, and the command through the real window,
// whose folder must hold what tindrel-split writes for the same --frames and --name.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <map>
#include <string>

#include "WindowFixture.h"
#include "support/ChildProcess.h"
#include "window/common/ExportFramesDialog.h"

namespace tindrel::test {
namespace {

// Frame i of a `count`-frame GIF is its own colour, so every PNG differs.
std::vector<std::uint8_t> colouredGif(int count) {
  // The local palette carries the colour; the global one is the same for every frame. Frame 44
  // gets (220, 211, 132). Red wraps beyond i = 51, but green, 255 - i, keeps frames distinct up to
  // a count of 256.
  GifBuilder gif(3, 2);
  gif.globalPalette({{0, 0, 0}});
  for (int i = 0; i < count; ++i) {
    BuiltFrame frame = frameFromRows(0, 0, {"000", "000"});
    frame.localPalette = {{std::uint8_t(i * 5), std::uint8_t(255 - i), std::uint8_t(i * 3)}};
    gif.frame(std::move(frame));
  }
  return gif.build();
}

// Every file of a folder (no sub-folders) by name, with its bytes.
std::map<std::string, QByteArray> treeOf(const QString& folder) {
  // Hidden entries are listed so that a left-over temporary file shows up as a difference. A
  // sub-folder is listed as well, and then fails the test when it cannot be opened as a file. A
  // folder that does not exist gives an empty map.
  std::map<std::string, QByteArray> tree;
  for (const QString& name :
       QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    QFile file(folder + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    tree[name.toStdString()] = file.readAll();
  }
  return tree;
}

std::vector<std::string> namesOf(const std::map<std::string, QByteArray>& tree) {
  // The names come out in the map's byte order, so a list written by hand for comparison must be
  // sorted the same way.
  std::vector<std::string> names;
  for (const auto& entry : tree)
    names.push_back(entry.first);
  return names;
}

TEST(ExportChoicesTest, FramesListIsTheCommandsList) {
  // The range and step are ignored unless Which::Range is chosen: the first case fills in both and
  // still expects an empty list, which stands for every frame. A selection is folded into runs, so
  // 1, 2, 3, 7, 9, 10 becomes "1-3,7,9-10". A step above 1 is attached to each range but not to a
  // single frame, hence "0-9/3,20,30-/3".
  const struct {
    ExportChoices::Which which;
    std::vector<std::size_t> selection;
    const char* range;
    int step;
    const char* list;
  } cases[] = {
      {ExportChoices::Which::All, {}, "5-9", 3, ""},
      {ExportChoices::Which::Selection, {1, 2, 3, 7, 9, 10}, "", 1, "1-3,7,9-10"},
      {ExportChoices::Which::Range, {}, "10-40", 1, "10-40"},
      {ExportChoices::Which::Range, {}, "10-40", 2, "10-40/2"},
      {ExportChoices::Which::Range, {}, "0-9,20,30-", 3, "0-9/3,20,30-/3"},
  };
  for (const auto& c : cases) {
    ExportChoices choices;
    choices.which = c.which;
    choices.selection = c.selection;
    choices.range = QString::fromLatin1(c.range);
    choices.step = c.step;
    EXPECT_EQ(framesList(choices), QString::fromLatin1(c.list)) << c.list;
  }
}

class ExportDialog : public ::testing::Test {
 protected:
  ExportDialog() {
    // With 45 frames the last index is 44, which the open range "44-" and the out-of-range "50-"
    // below depend on.
    proposed.frameCount = 45;
    proposed.selection = {2, 3};
    proposed.folder = QStringLiteral("/tmp/out");
  }
  // Finds a control by its object name, so renaming a control in the dialog breaks these tests.
  template <typename T>
  T* control(ExportFramesDialog& dialog, const char* name) {
    return childNamed<T>(dialog, name);
  }
  ExportChoices proposed;
};

TEST_F(ExportDialog, OkOnlyForChoicesThatCanBeWrittenAndTheReasonOtherwise) {
  // "10-40" with step 2 gives (40 - 10) / 2 + 1 = 16 files, and the list items are one higher than
  // the indices, 11 to 41. The note names items only when the choices have no problem; otherwise
  // it falls back to the general sentence, even for a valid range such as "1-3" without a folder.
  // That same row still has an example, because a missing folder does not stop the names from
  // being worked out.
  const struct {
    const char* range;
    int step;
    const char* name;
    const char* folder;
    const char* problem;  // empty: OK enabled
    const char* example;
    const char* note;  // the range counts from 0: it says so, and which items it takes
  } cases[] = {
      {"10-40", 2, "f{i:03}.png", "/tmp/out", "", "f010.png, f012.png, f014.png, \u2026 (16 files)",
       "Counted from 0: the frame list's items 11 to 41"},
      {"44-", 1, "{i}.png", "/tmp/out", "", "44.png (1 file)",
       "Counted from 0: the frame list's item 45"},
      {"10-40", 1, "frame.png", "/tmp/out", "needs {i}", "",
       "Counted from 0, as the split's files (the frame list counts from 1)"},
      {"40-10", 1, "{i}.png", "/tmp/out", "bad frame list", "",
       "Counted from 0, as the split's files (the frame list counts from 1)"},
      {"50-", 1, "{i}.png", "/tmp/out", "No frame of this GIF", "",
       "Counted from 0, as the split's files (the frame list counts from 1)"},
      {"1-3", 1, "{i}.png", "", "Choose a folder", "1.png, 2.png, 3.png (3 files)",
       "Counted from 0, as the split's files (the frame list counts from 1)"},
  };
  for (const auto& c : cases) {
    // A new dialog for each row, so no text or note from the row before can carry over.
    ExportFramesDialog dialog(proposed, [] { return QString(); });
    control<QRadioButton>(dialog, "rangeFrames")->setChecked(true);
    control<QLineEdit>(dialog, "rangeEdit")->setText(QString::fromUtf8(c.range));
    control<QSpinBox>(dialog, "stepBox")->setValue(c.step);
    control<QLineEdit>(dialog, "nameEdit")->setText(QString::fromUtf8(c.name));
    control<QLineEdit>(dialog, "folderEdit")->setText(QString::fromUtf8(c.folder));
    const QString problem = control<QLabel>(dialog, "problemLabel")->text();
    const bool ok = std::string(c.problem).empty();
    EXPECT_EQ(
        control<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok)->isEnabled(), ok)
        << c.range << ' ' << c.name;
    // This check is what pins the rows without a problem: the contains() below holds for an empty
    // expected text whatever the label says.
    EXPECT_EQ(problem.isEmpty(), ok) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
    EXPECT_EQ(control<QLabel>(dialog, "exampleLabel")->text(), QString::fromUtf8(c.example));
    EXPECT_EQ(control<QLabel>(dialog, "rangeNote")->text(), QString::fromUtf8(c.note));
  }
}

TEST_F(ExportDialog, GivesBackWhatWasChosenAndBrowseFillsTheFolder) {
  // The second argument plays the folder picker; clicking Browse calls it and puts its answer in
  // the folder field.
  ExportFramesDialog dialog(proposed, [] { return QStringLiteral("/picked"); });
  EXPECT_TRUE(control<QRadioButton>(dialog, "allFrames")->isChecked());
  control<QRadioButton>(dialog, "selectedFrames")->setChecked(true);
  control<QCheckBox>(dialog, "recordBox")->setChecked(false);
  control<QPushButton>(dialog, "browseButton")->click();
  const ExportChoices chosen = dialog.choices();
  EXPECT_EQ(chosen.which, ExportChoices::Which::Selection);
  // The proposed selection {2, 3} comes back unchanged, although the dialog opened with all frames
  // chosen.
  EXPECT_EQ(framesList(chosen), QStringLiteral("2-3"));
  EXPECT_EQ(chosen.folder, QStringLiteral("/picked"));
  EXPECT_FALSE(chosen.writeRecord);
}

TEST_F(ExportDialog, TheFormatDecidesTheExtensionAndJpegTakesQualityAndBackground) {
  ExportFramesDialog dialog(proposed, [] { return QStringLiteral("/picked"); });
  // The folder has to be filled in first, or the missing folder would be reported and problem()
  // could not be empty below.
  control<QLineEdit>(dialog, "folderEdit")->setText(QStringLiteral("/tmp/out"));
  auto* format = control<QComboBox>(dialog, "formatBox");
  auto* name = control<QLineEdit>(dialog, "nameEdit");
  auto* quality = control<QSpinBox>(dialog, "qualityBox");
  auto* background = control<QLineEdit>(dialog, "backgroundEdit");
  const auto problem = [&] { return control<QLabel>(dialog, "problemLabel")->text(); };
  EXPECT_FALSE(quality->isEnabled());
  // Changing the format rewrites the extension in the name field at once, so the name stays valid
  // and no problem appears.
  format->setCurrentIndex(format->findData(QStringLiteral("webp")));
  EXPECT_EQ(name->text(), QStringLiteral("{i}.webp"));
  EXPECT_FALSE(quality->isEnabled());
  EXPECT_EQ(problem(), QString());
  format->setCurrentIndex(format->findData(QStringLiteral("jpeg")));
  EXPECT_EQ(name->text(), QStringLiteral("{i}.jpg"));
  EXPECT_TRUE(quality->isEnabled() && background->isEnabled());
  quality->setValue(70);
  background->setText(QStringLiteral("red"));
  // A colour name is refused; the background has to be given as six hexadecimal digits after a #.
  EXPECT_TRUE(problem().contains(QStringLiteral("#rrggbb"))) << problem().toStdString();
  background->setText(QStringLiteral("#102030"));
  // Typing a name does not change the format back: with JPEG chosen, .png is a problem, while
  // .jpeg is accepted just as .jpg is.
  name->setText(QStringLiteral("frame-{n}.png"));
  EXPECT_TRUE(problem().contains(QStringLiteral("must end in .jpg"))) << problem().toStdString();
  name->setText(QStringLiteral("frame-{n}.jpeg"));
  EXPECT_EQ(problem(), QString());
  const ExportChoices chosen = dialog.choices();
  EXPECT_EQ(chosen.format, QStringLiteral("jpeg"));
  EXPECT_EQ(chosen.quality, 70);
  EXPECT_EQ(chosen.background, QStringLiteral("#102030"));
}

class ExportFramesCommand : public WindowTest {
 protected:
  ExportFramesCommand() { form.work().setLockstep(true); }

  // Shows a GIF of `count` frames and exports with `choose` applied to the proposal.
  void exportWith(const std::function<void(ExportChoices&)>& choose) {
    // The answer must be queued before the trigger, because the command asks for it while it runs.
    // It captures `choose` by value, as it is stored in the dialogs and called from there. Fields
    // that `choose` leaves alone keep what the window proposed, which after a first export in the
    // same test includes the earlier choices.
    dialogs.exportAnswers.push_back([choose](const ExportChoices& proposed) {
      ExportChoices chosen = proposed;
      choose(chosen);
      return std::optional<ExportChoices>(chosen);
    });
    ui.ExportFrames1->trigger();
    finishWork();
  }

  // Frames 10, 12, ... 40 make 16 files, f010.png to f040.png. The tests that count files or
  // expect a message with "of 16" rely on exactly these values.
  static void rangeOf(ExportChoices& choices, const QString& folder) {
    choices.which = ExportChoices::Which::Range;
    choices.range = QStringLiteral("10-40");
    choices.step = 2;
    choices.nameTemplate = QStringLiteral("f{i:03}.png");
    choices.folder = folder;
  }

  // Only a path: the folder is not made here. Tests that need something in it beforehand create it
  // themselves; in the others the export has to make it.
  QString out = dir.filePath(QStringLiteral("exported"));
};

TEST_F(ExportFramesCommand, WritesTheTreeTindrelSplitWritesForTheSameChoices) {
  // The command reads this file while the window is given the same name and bytes, so both sides
  // start from equal input.
  const QString gif = writeFile(QStringLiteral("anim.gif"), colouredGif(45));
  showGif(QStringLiteral("anim.gif"), colouredGif(45));
  exportWith([this](ExportChoices& c) { rangeOf(c, out); });
  ASSERT_EQ(dialogs.ends.size(), 1u);
  EXPECT_EQ(dialogs.ends.back().text, QStringLiteral("Save Successful"));

  const QString byCommand = dir.filePath(QStringLiteral("command"));
  RunningProgram split(TINDREL_SPLIT_EXE,
                       {"-q", "-o", byCommand.toStdString(), "--frames", "10-40/2", "--name",
                        "f{i:03}.png", gif.toStdString()},
                       dir.path().toStdString());
  ASSERT_EQ(split.wait().status, 0);

  const auto exported = treeOf(out);
  // The command makes a folder named after the GIF below its output folder, whereas the window
  // writes straight into the folder chosen.
  const auto expected = treeOf(byCommand + QStringLiteral("/Split-anim.gif"));
  // The names are also built by hand, so that two trees which agree but are both wrong still fail.
  // Sorting puts frames.json last, since digits come before letters.
  std::vector<std::string> names = {"frames.json"};
  for (int i = 10; i <= 40; i += 2)
    names.push_back(QStringLiteral("f%1.png").arg(i, 3, 10, QLatin1Char('0')).toStdString());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(namesOf(exported), names);
  EXPECT_EQ(namesOf(expected), names);
  for (const auto& [name, bytes] : expected)
    EXPECT_TRUE(exported.count(name) && exported.at(name) == bytes) << name;
}

// WebP and JPEG frames too: the same files and record as --format gives; frame 0 and frames
// beside each other get their changedPixels as a split gives them.
TEST_F(ExportFramesCommand, WritesWhatTindrelSplitWritesInTheFormatChosen) {
  const QString gif = writeFile(QStringLiteral("anim.gif"), colouredGif(6));
  showGif(QStringLiteral("anim.gif"), colouredGif(6));
  // Each row exports three frames, 1, 3, 5 or 0, 1, 2, so with the record a folder holds four
  // files. The options are written both as two arguments and joined with "=", which covers both
  // spellings of the command line.
  const struct {
    const char* format;
    std::vector<std::string> options;
    const char* extension;
    const char* range;
    int step;
  } cases[] = {
      {"webp", {"--format", "webp"}, ".webp", "1-5", 2},
      {"jpeg", {"--format=jpeg", "--quality=70", "--background=#102030"}, ".jpg", "1-5", 2},
      {"png", {}, ".png", "0-2", 1},
      {"webp", {"--format", "webp"}, ".webp", "0-2", 1}};
  for (const auto& c : cases) {
    // The range is part of the folder name because WebP occurs twice; "webp-1-5" and "webp-0-2"
    // keep the two exports apart.
    const QString what =
        QString::fromLatin1(c.format) + QLatin1Char('-') + QString::fromLatin1(c.range);
    const QString folder = dir.filePath(what);
    const std::string frames = std::string(c.range) + "/" + std::to_string(c.step);
    exportWith([&](ExportChoices& chosen) {
      chosen.which = ExportChoices::Which::Range;
      chosen.range = QString::fromLatin1(c.range);
      chosen.step = c.step;
      chosen.format = QString::fromLatin1(c.format);
      chosen.nameTemplate = QStringLiteral("{i}") + QString::fromLatin1(c.extension);
      // Quality and background are set for every format, though the command gets them only for
      // JPEG. The byte comparison therefore also shows that they leave PNG and WebP output
      // unchanged.
      chosen.quality = 70;
      chosen.background = QStringLiteral("#102030");
      chosen.folder = folder;
    });
    const QString byCommand = dir.filePath(QStringLiteral("command-") + what);
    std::vector<std::string> args = {"-q", "--frames", frames, "-o", byCommand.toStdString()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(gif.toStdString());
    RunningProgram split(TINDREL_SPLIT_EXE, args, dir.path().toStdString());
    ASSERT_EQ(split.wait().status, 0) << c.format;
    const auto exported = treeOf(folder);
    const auto expected = treeOf(byCommand + QStringLiteral("/Split-anim.gif"));
    EXPECT_EQ(namesOf(exported), namesOf(expected)) << what.toStdString();
    EXPECT_EQ(namesOf(expected).size(), 4u) << what.toStdString();
    // In these rows a range starting at 0 is also one without gaps, so its record must contain
    // changedPixels. Frames 1, 3 and 5 lack their direct predecessors in the export, and the
    // record must not have the field at all.
    EXPECT_EQ(c.range[0] == '0', expected.at("frames.json").contains("changedPixels"));
    for (const auto& [name, bytes] : expected)
      EXPECT_TRUE(exported.count(name) && exported.at(name) == bytes)
          << what.toStdString() << " " << name;
  }
}

TEST_F(ExportFramesCommand, WritesTheSheetTindrelSplitWritesBesideTheFrames) {
  const QString gif = writeFile(QStringLiteral("anim.gif"), colouredGif(6));
  showGif(QStringLiteral("anim.gif"), colouredGif(6));
  // Format and name are left as proposed, matching a command line that names neither. Three frames
  // in two columns need a second row that is only partly filled.
  exportWith([this](ExportChoices& chosen) {
    chosen.which = ExportChoices::Which::Range;
    chosen.range = QStringLiteral("1-5");
    chosen.step = 2;
    chosen.sheet = true;
    chosen.sheetColumns = 2;
    chosen.sheetPadding = 1;
    chosen.folder = out;
  });
  const QString byCommand = dir.filePath(QStringLiteral("command"));
  RunningProgram split(TINDREL_SPLIT_EXE,
                       {"-q", "--frames", "1-5/2", "--sheet", "--sheet-columns", "2",
                        "--sheet-padding", "1", "-o", byCommand.toStdString(), gif.toStdString()},
                       dir.path().toStdString());
  ASSERT_EQ(split.wait().status, 0);
  const auto exported = treeOf(out);
  const auto expected = treeOf(byCommand + QStringLiteral("/Split-anim.gif"));
  EXPECT_EQ(namesOf(exported), namesOf(expected));
  // Without this check the test would also pass if neither side had written a sheet.
  EXPECT_TRUE(expected.count("sheet.png") && expected.count("sheet.json"));
  for (const auto& [name, bytes] : expected)
    EXPECT_TRUE(exported.count(name) && exported.at(name) == bytes) << name;
}

TEST_F(ExportDialog, TheSheetsGridIsChosenOnlyWithTheSheet) {
  ExportFramesDialog dialog(proposed, [] { return QStringLiteral("/picked"); });
  auto* sheet = control<QCheckBox>(dialog, "sheetBox");
  // The grid fields open up once the sheet is ticked, so the box has to be checked before values
  // are set as a user would set them.
  EXPECT_FALSE(control<QSpinBox>(dialog, "sheetColumnsBox")->isEnabled());
  sheet->setChecked(true);
  control<QSpinBox>(dialog, "sheetColumnsBox")->setValue(8);
  control<QSpinBox>(dialog, "sheetPaddingBox")->setValue(2);
  const ExportChoices chosen = dialog.choices();
  EXPECT_TRUE(chosen.sheet);
  EXPECT_EQ(chosen.sheetColumns, 8);
  EXPECT_EQ(chosen.sheetPadding, 2);
}

// Frames A A B A B C of 3x2, each one colour: runs to merge and pictures that come back.
std::vector<std::uint8_t> repeatingGif() {
  GifBuilder gif(3, 2);
  gif.globalPalette({{0, 0, 0}});
  // Six frames but three different pictures: only the first two are equal neighbours, while the
  // later 0 and 1 repeat pictures from further back. That separates merging runs from writing each
  // picture once.
  for (const int colour : {0, 0, 1, 0, 1, 2}) {
    BuiltFrame frame = frameFromRows(0, 0, {"000", "000"});
    frame.localPalette = {{std::uint8_t(colour * 90), 40, std::uint8_t(255 - colour * 60)}};
    // A GIF stores a frame's delay in its graphic control block, so the block is switched on along
    // with the delay. Delays run from 2 to 4 and depend on the colour, so equal pictures have
    // equal delays.
    frame.control = true;
    frame.delay = std::uint16_t(2 + colour);
    gif.frame(std::move(frame));
  }
  return gif.build();
}

// The duplicates choice and the sheet's "only", trim and largest side: the folder holds what
// tindrel-split writes for the same options, byte for byte.
TEST_F(ExportFramesCommand, WritesWhatTindrelSplitWritesWithDuplicatesAndTheSheetAlone) {
  const QString gif = writeFile(QStringLiteral("rep.gif"), repeatingGif());
  showGif(QStringLiteral("rep.gif"), repeatingGif());
  // `choose` and `options` have to express the same export, one for the window and one for the
  // command. Change them together, or the comparison fails for a reason that lies in the test.
  struct Case {
    const char* name;
    std::function<void(ExportChoices&)> choose;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"merge",
       [](ExportChoices& c) { c.duplicates = QStringLiteral("merge"); },
       {"--duplicates", "merge"}},
      {"once with a sheet",
       [](ExportChoices& c) {
         c.duplicates = QStringLiteral("once");
         c.sheet = true;
         c.sheetTrim = true;
       },
       {"--duplicates", "once", "--sheet", "--sheet-trim"}},
      {"sheet only", [](ExportChoices& c) { c.sheet = c.sheetOnly = true; }, {"--sheet", "only"}},
      {"sheet only, once, in pages",
       [](ExportChoices& c) {
         c.duplicates = QStringLiteral("once");
         c.sheet = c.sheetOnly = true;
         c.sheetColumns = 1;
         c.sheetMax = 4;
       },
       {"--duplicates=once", "--sheet=only", "--sheet-columns=1", "--sheet-max=4"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString folder = dir.filePath(QStringLiteral("window-%1").arg(n));
    exportWith([&](ExportChoices& chosen) {
      ExportChoices fresh;  // not the last case's choices, which the window proposes again
      // The frame count describes the GIF and is not a user's choice, so it is carried over into
      // the fresh object.
      fresh.frameCount = chosen.frameCount;
      chosen = fresh;
      c.choose(chosen);
      chosen.folder = folder;
    });
    // The number goes up only here, after both folders of the case have used it: window-0 belongs
    // with command-0.
    const QString byCommand = dir.filePath(QStringLiteral("command-%1").arg(n++));
    std::vector<std::string> args = {"-q", "-o", byCommand.toStdString()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(gif.toStdString());
    RunningProgram split(TINDREL_SPLIT_EXE, args, dir.path().toStdString());
    ASSERT_EQ(split.wait().status, 0) << c.name;
    ASSERT_FALSE(dialogs.ends.empty());
    EXPECT_EQ(dialogs.ends.back().text, QStringLiteral("Save Successful")) << c.name;
    EXPECT_EQ(dialogs.ends.back().folder, QFileInfo(folder).absoluteFilePath()) << c.name;
    const auto exported = treeOf(folder);
    const auto expected = treeOf(byCommand + QStringLiteral("/Split-rep.gif"));
    EXPECT_EQ(namesOf(exported), namesOf(expected)) << c.name;
    EXPECT_TRUE(expected.count("frames.json")) << c.name;
    for (const auto& [name, bytes] : expected)
      EXPECT_TRUE(exported.count(name) && exported.at(name) == bytes) << c.name << " " << name;
  }
}

TEST_F(ExportDialog, TheSheetsOnlyTrimAndSizeComeWithTheSheetAndDuplicatesAlways) {
  ExportFramesDialog dialog(proposed, [] { return QStringLiteral("/picked"); });
  // The sheet's own options start disabled, yet the size already shows its default of 4096. The
  // duplicates choice applies to the frames as well and does not depend on the sheet.
  for (const char* name : {"sheetOnlyBox", "sheetTrimBox"})
    EXPECT_FALSE(control<QCheckBox>(dialog, name)->isEnabled()) << name;
  EXPECT_FALSE(control<QSpinBox>(dialog, "sheetMaxBox")->isEnabled());
  EXPECT_EQ(control<QSpinBox>(dialog, "sheetMaxBox")->value(), 4096);
  auto* duplicates = control<QComboBox>(dialog, "duplicatesBox");
  EXPECT_TRUE(duplicates->isEnabled());
  control<QCheckBox>(dialog, "sheetBox")->setChecked(true);
  control<QCheckBox>(dialog, "sheetOnlyBox")->setChecked(true);
  control<QCheckBox>(dialog, "sheetTrimBox")->setChecked(true);
  control<QSpinBox>(dialog, "sheetMaxBox")->setValue(512);
  duplicates->setCurrentIndex(duplicates->findData(QStringLiteral("once")));
  const ExportChoices chosen = dialog.choices();
  EXPECT_TRUE(chosen.sheetOnly && chosen.sheetTrim);
  EXPECT_EQ(chosen.sheetMax, 512);
  EXPECT_EQ(chosen.duplicates, QStringLiteral("once"));
  FramePlan plan;
  // An empty string from planOf() means that the choices could be turned into a plan. The test
  // follows them that far because dialog fields can be right while their conversion is not.
  ASSERT_EQ(planOf(chosen, &plan), QString());
  EXPECT_TRUE(plan.sheet.only && plan.sheet.trim);
  EXPECT_EQ(plan.sheet.maxSide, 512u);
  EXPECT_EQ(plan.duplicates, Duplicates::Once);
}

TEST_F(ExportFramesCommand, ControlEOpensItWithTheListsSelectionAndWithoutARecordWritesNone) {
  showGif(QStringLiteral("anim.gif"), colouredGif(6));
  // The shortcut is sent as a real key press, so the window has to be shown and active first.
  showActive();
  ui.ListBox1->clearSelection();
  for (int row : {1, 2, 4})
    ui.ListBox1->item(row)->setSelected(true);
  // The answer is queued by hand instead of through exportWith(), which would trigger the command
  // itself and leave the shortcut untested.
  dialogs.exportAnswers.push_back([this](const ExportChoices& proposed) {
    ExportChoices chosen = proposed;
    chosen.folder = out;
    chosen.writeRecord = false;
    return std::optional<ExportChoices>(chosen);
  });
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
  finishWork();
  ASSERT_EQ(dialogs.proposedExports.size(), 1u);
  EXPECT_EQ(dialogs.proposedExports[0].which, ExportChoices::Which::Selection);
  // Rows 1, 2 and 4 give files of the same numbers, since the default name counts from 0 like the
  // rows. With the record switched off, frames.json must be absent.
  EXPECT_EQ(namesOf(treeOf(out)), (std::vector<std::string>{"1.png", "2.png", "4.png"}));
}

TEST_F(ExportFramesCommand, AsksOnceBeforeReplacingAndNoLeavesTheFolderAlone) {
  showGif(QStringLiteral("anim.gif"), colouredGif(45));
  QDir().mkpath(out);
  // Three of these are in the way of the export: f010.png, f040.png and frames.json. Frame 11 is
  // skipped by the step of 2, so f011.png is neither counted in the question nor touched.
  for (const char* name : {"f010.png", "f040.png", "frames.json", "f011.png"}) {
    QFile file(out + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  const auto before = treeOf(out);
  dialogs.confirmAnswers.push_back(false);
  exportWith([this](ExportChoices& c) { rangeOf(c, out); });
  const std::string asked =
      "confirm: 3 files in " + out.toStdString() + " will be replaced. Replace them?";
  EXPECT_EQ(std::count(dialogs.calls.begin(), dialogs.calls.end(), asked), 1);
  EXPECT_EQ(treeOf(out), before);

  dialogs.confirmAnswers.push_back(true);
  exportWith([this](ExportChoices& c) { rangeOf(c, out); });
  // The call list is not cleared between the two exports, so the second question brings the total
  // to 2.
  EXPECT_EQ(std::count(dialogs.calls.begin(), dialogs.calls.end(), asked), 2);
  const auto after = treeOf(out);
  EXPECT_EQ(after.size(), 16u + 2u);  // the frames, the record and the stranger f011.png
  EXPECT_EQ(after.at("f011.png"), QByteArray("old"));
  EXPECT_NE(after.at("f010.png"), QByteArray("old"));
  EXPECT_NE(after.at("frames.json"), QByteArray("old"));
}

TEST_F(ExportFramesCommand, CancelKeepsTheFramesWrittenAndWritesNoRecord) {
  showGif(QStringLiteral("anim.gif"), colouredGif(45));
  QDir().mkpath(out);
  {
    QFile old(out + QStringLiteral("/frames.json"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{}");
  }
  dialogs.confirmAnswers = {true, true};  // replace the old record; cancel
  // Set up before the export starts, so that it can click Cancel from a progress report once the
  // bar has reached 2. Checking cancel.ran afterwards makes sure the export did not simply finish
  // first.
  AtReport cancel(
      form.work(), [this] { return ui.pbSaveProgress->value() >= 2; },
      [this] { form.btnCancelSaveClick(); });
  exportWith([this](ExportChoices& c) { rangeOf(c, out); });
  ASSERT_TRUE(cancel.ran);
  ASSERT_EQ(dialogs.ends.size(), 1u);
  const QString text = dialogs.ends.back().text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Save cancelled: "))) << text.toStdString();
  const auto tree = treeOf(out);
  EXPECT_EQ(tree.count("frames.json"), 0u);  // nor the old one: it vouched for other frames
  // The first frames, in order, each whole; no temporary file.
  const std::size_t written = tree.size();
  EXPECT_GE(written, 2u);
  EXPECT_LT(written, 16u);
  EXPECT_EQ(text, QStringLiteral("Save cancelled: %1 of 16 frames written.").arg(written));
  // The map's order is the writing order because the numbers are padded to three digits. The first
  // k names must be f010.png, f012.png and so on, so a gap shows as a wrong name.
  std::size_t k = 0;
  for (const auto& [name, bytes] : tree)
    EXPECT_EQ(name,
              QStringLiteral("f%1.png").arg(10 + 2 * k++, 3, 10, QLatin1Char('0')).toStdString());
}

TEST_F(ExportFramesCommand, ARecordThatCannotBeWrittenIsReportedNotCalledSuccess) {
  showGif(QStringLiteral("anim.gif"), colouredGif(45));
  ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/frames.json")));  // a folder in its place
  exportWith([this](ExportChoices& c) { rangeOf(c, out); });
  ASSERT_EQ(dialogs.ends.size(), 1u);
  const EndReport& end = dialogs.ends.back();
  EXPECT_TRUE(end.text.startsWith(QStringLiteral("Save Successful\nframes.json was not written: ") +
                                  out + QStringLiteral("/frames.json: ")))
      << end.text.toStdString();
  // The report must carry a failure entry although the frames themselves were written, since a
  // record that is missing must not go unnoticed.
  EXPECT_FALSE(end.failures.isEmpty());
  // The frames, and the folder left as it was.
  EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
            16 + 1);
  EXPECT_TRUE(QFileInfo(out + QStringLiteral("/frames.json")).isDir());
}

TEST_F(ExportFramesCommand, OffWithoutAGifOrWhileWorkRuns) {
  EXPECT_FALSE(ui.ExportFrames1->isEnabled());
  showGif(QStringLiteral("anim.gif"), colouredGif(45));
  EXPECT_TRUE(ui.ExportFrames1->isEnabled());
  // The state has to be read while work is running; after exportWith() returns, the command is
  // enabled again. The condition that is constantly true makes the check run at a report without
  // waiting for a certain progress.
  bool offWhileBusy = false;
  AtReport look(
      form.work(), [] { return true; }, [&] { offWhileBusy = !ui.ExportFrames1->isEnabled(); });
  exportWith([this](ExportChoices& c) { c.folder = out; });
  EXPECT_TRUE(look.ran);
  EXPECT_TRUE(offWhileBusy);
  EXPECT_TRUE(ui.ExportFrames1->isEnabled());
  // The choices stay at all frames, so 45 pictures and the record make 46 files.
  EXPECT_EQ(treeOf(out).size(), 46u);
}

}  // namespace
}  // namespace tindrel::test
