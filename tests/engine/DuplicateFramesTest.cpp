// --duplicates: which files a split writes for frames with equal pictures, and that frames.json
// still lists every frame with its own delay and the file that holds its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "engine/record/SplitDescription.h"
#include "engine/split/GifSplit.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

// Frames by picture, each painting the whole canvas: 'a' and 'b' two pictures; 'A' is 'a' in
// other palette entries of the same colours (other indices, the same pixels); 'c' is 'a' with
// one pixel changed. Delays 20, 30, 40 ms, ...
std::vector<std::uint8_t> gifOf(const std::string& pictures) {
  test::GifBuilder builder(2, 2);
  // Entries 1 and 3 are the same red, 2 and 4 the same blue, so rows "12", "21" and "34", "43"
  // give equal pixels from different indices.
  builder.globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 0, 0}, {0, 0, 255}});
  // GIF delays count hundredths of a second, so 2 is 20 ms. Each frame gets a different delay, so
  // a merged frame listed with its neighbour's delay would fail the comparison with the full
  // record.
  std::uint16_t delay = 2;
  for (char picture : pictures) {
    // Any letter other than 'a', 'A' and 'b' falls through to the last choice, where the bottom
    // right pixel is black (entry 0) instead of red.
    const std::vector<std::string> rows = picture == 'a'   ? std::vector<std::string>{"12", "21"}
                                          : picture == 'A' ? std::vector<std::string>{"34", "43"}
                                          : picture == 'b' ? std::vector<std::string>{"22", "22"}
                                                           : std::vector<std::string>{"12", "20"};
    test::BuiltFrame frame = test::frameFromRows(0, 0, rows);
    // A GIF stores a frame's delay in its graphic control extension.
    frame.control = true;
    frame.delay = delay++;
    builder.frame(frame);
  }
  return builder.build();
}

struct DuplicatesCase {
  const char* name;
  std::string pictures;
  Duplicates mode;
  std::vector<std::string> files;  // frames.json's file of each frame; the folder holds these
  // Frames without a file of their own: the length of files less its distinct names, as in "once",
  // where 5 frames share 2 files and 3 are merged.
  std::size_t merged;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const DuplicatesCase& c, std::ostream* out) {
  *out << c.name;
}

class DuplicatesSplit : public testing::TestWithParam<DuplicatesCase> {};

TEST_P(DuplicatesSplit, WritesEachPictureAsAskedAndListsEveryFrame) {
  const DuplicatesCase& c = GetParam();
  // Both orders must give the same names: even when written last to first, a run of equal frames
  // is listed under its earliest frame.
  for (SplitOrder order : {SplitOrder::FirstToLast, SplitOrder::LastToFirst}) {
    // A new folder for each order, so that files of the first pass can't satisfy or upset the
    // listing of the second.
    const test::TempDir dir;
    const std::string gif = (dir / "d.gif");
    const std::vector<std::uint8_t> bytes = gifOf(c.pictures);
    // The temporary stream is closed at the end of this statement, so the GIF is complete on disk
    // before the split opens it.
    std::ofstream(gif, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    fs::create_directory(dir / "out");
    // Declared before the split that uses it, and so destroyed after it.
    EncoderPool pool(2);
    FramePlan plan;
    plan.duplicates = c.mode;
    GifSplit split(gif, (dir / "out"), pool, order, plan);
    while (!split.done())
      split.step();
    const GifSplitSummary summary = split.finish();
    ASSERT_TRUE(summary.result) << c.name << ": " << summary.result.reason();
    EXPECT_EQ(summary.merged, c.merged) << c.name;
    EXPECT_EQ(summary.frames.written + summary.merged, c.files.size()) << c.name;

    const std::optional<FramesRecord> record = readFramesRecord(summary.folder);
    ASSERT_TRUE(record) << c.name;
    // The record is that of a split that keeps duplicates, but for the files.
    const FramesRecord every = describeSplit(FrameImage::fromBytes(bytes), "d.gif");
    // Stops here on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(record->frames.size(), every.frames.size()) << c.name;
    std::vector<std::string> files;
    // A set, so a file named by several frames is expected once; the record itself lies in the
    // folder too.
    std::set<std::string> names = {FramesRecord::kFileName};
    for (std::size_t i = 0; i < every.frames.size(); ++i) {
      FramesRecordFrame frame = record->frames[i];
      files.push_back(frame.file);
      names.insert(frame.file);
      // Each file holds the picture of every frame that names it.
      const RgbaImage png = test::readPngFile(summary.folder + "/" + frame.file);
      FrameImage image = FrameImage::fromBytes(bytes);
      image.selectActiveFrame(i);
      EXPECT_EQ(test::compareRgba(image.activeFrame(), png), "") << c.name << " frame " << i;
      // With the file name evened out in this copy, one comparison covers all the other fields,
      // the delay among them.
      frame.file = every.frames[i].file;
      EXPECT_EQ(frame, every.frames[i]) << c.name << " frame " << i;
    }
    EXPECT_EQ(files, c.files) << c.name;
    std::set<std::string> inFolder;
    for (const auto& entry : fs::directory_iterator(summary.folder))
      inFolder.insert(entry.path().filename().string());
    EXPECT_EQ(inFolder, names) << c.name << ": no other file";
  }
}

// In "aabba", Merge joins only neighbours, so the last 'a' gets 4.png; Once also finds earlier
// pictures and gives it 0.png.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DuplicatesSplit,
    testing::Values(DuplicatesCase{"keep",
                                   "aabba",
                                   Duplicates::Keep,
                                   {"0.png", "1.png", "2.png", "3.png", "4.png"},
                                   0},
                    DuplicatesCase{"merge",
                                   "aabba",
                                   Duplicates::Merge,
                                   {"0.png", "0.png", "2.png", "2.png", "4.png"},
                                   2},
                    DuplicatesCase{"once",
                                   "aabba",
                                   Duplicates::Once,
                                   {"0.png", "0.png", "2.png", "2.png", "0.png"},
                                   3},
                    DuplicatesCase{"merge_pixels_not_indices",
                                   "aAb",
                                   Duplicates::Merge,
                                   {"0.png", "0.png", "2.png"},
                                   1},
                    DuplicatesCase{"once_one_pixel_apart",
                                   "acac",
                                   Duplicates::Once,
                                   {"0.png", "1.png", "0.png", "1.png"},
                                   2},
                    DuplicatesCase{"merge_one_pixel_apart",
                                   "acac",
                                   Duplicates::Merge,
                                   {"0.png", "1.png", "2.png", "3.png"},
                                   0}),
    [](const testing::TestParamInfo<DuplicatesCase>& tested) {
      // GoogleTest makes this part of the test's name, so names must be unique and hold only
      // letters, digits and underscores.
      return std::string(tested.param.name);
    });

TEST(Duplicates, ParsesTheThreeChoicesOnly) {
  Duplicates mode = Duplicates::Keep;
  EXPECT_TRUE(parseDuplicates("merge", &mode));
  EXPECT_EQ(mode, Duplicates::Merge);
  EXPECT_TRUE(parseDuplicates("once", &mode));
  EXPECT_EQ(mode, Duplicates::Once);
  // Parsed after "once", so Keep must really be stored and can't be left over from the initial
  // value.
  EXPECT_TRUE(parseDuplicates("keep", &mode));
  EXPECT_EQ(mode, Duplicates::Keep);
  // Case matters: a capital letter is refused, and the reason lists the accepted words.
  const Result wrong = parseDuplicates("Merge", &mode);
  EXPECT_FALSE(wrong);
  EXPECT_NE(wrong.reason().find("keep, merge or once"), std::string::npos);
}

}  // namespace
}  // namespace tindrel
