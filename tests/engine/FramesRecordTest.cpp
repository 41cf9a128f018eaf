// The record a complete split leaves in its folder: what it says about the GIF, and that it reads
// back as written while anything else in its place is refused with a reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/hash/Sha256.h"
#include "engine/json/Json.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordOneLine.h"
#include "engine/record/RecordPieces.h"
#include "engine/record/RecordReading.h"
#include "engine/record/RecordWriting.h"
#include "engine/record/SplitDescription.h"
#include "support/GifBuilder.h"
#include "support/TempDir.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

// The first frame fills the 3 x 4 canvas with red. The second lays a 2 x 2 patch at left 1, top 2.
// GIF delays are in hundredths of a second, so 1 and 7 must come out as 10 and 70 ms.
std::vector<std::uint8_t> loopingGif(std::uint16_t loops) {
  test::BuiltFrame second = test::frameFromRows(1, 2, {"01", "10"});
  second.control = true;
  second.disposal = 2;
  second.delay = 7;
  test::BuiltFrame first = test::frameFromRows(0, 0, {"111", "111", "111", "111"});
  first.control = true;
  first.delay = 1;
  // The raw bytes are the application extension that holds the loop count, placed ahead of the
  // frames. The count goes low byte first, so 5 is written as 5, 0.
  return test::GifBuilder(3, 4)
      .globalPalette({{0, 0, 0}, {255, 0, 0}})
      .raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1,
            std::uint8_t(loops & 0xFF), std::uint8_t(loops >> 8), 0})
      .frame(first)
      .frame(second)
      .build();
}

// Values that a careless writer or reader would lose: a name with a quote, a backslash, a tab, a
// control byte and a UTF-8 letter, a size beyond 32 bits, and a negative offset.
FramesRecord sampleRecord() {
  FramesRecord record;
  record.sourceName = "odd \"name\"\\\t\x01 \xc3\xa9.gif";
  record.sourceBytes = 123456789012;
  record.sourceSha256 = std::string(64, 'a');
  record.width = 640;
  record.height = 480;
  record.loopCount = 3;
  record.frames = {{"0.png", 100, 1, 0, 0, 640, 480}, {"1.png", 0, 3, -5, 65535, 1, 2, 1}};
  // Set on the second frame only, so that both a present and an absent count have to survive the
  // round trip.
  record.frames[1].changedPixels = 123456789012;
  return record;
}

void writeText(const std::string& path, const std::string& text) {
  // Binary mode keeps the bytes as given. The stream is a temporary and closes at the end of the
  // statement, so the text is on disk when the caller reads it.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(FramesRecord, DescribesTheSplitAsTheFileSaysIt) {
  const std::vector<std::uint8_t> bytes = loopingGif(0);
  const FrameImage image = FrameImage::fromBytes(bytes);
  const FramesRecord record = describeSplit(image, "anim.gif");
  EXPECT_EQ(record.sourceName, "anim.gif");
  EXPECT_EQ(record.sourceBytes, bytes.size());
  EXPECT_EQ(record.sourceSha256, Sha256::hexOf(bytes.data(), bytes.size()));
  EXPECT_EQ(record.width, 3u);
  EXPECT_EQ(record.height, 4u);
  EXPECT_EQ(record.loopCount, 0u);  // forever
  std::vector<FramesRecordFrame> frames = {{"0.png", 10, 0, 0, 0, 3, 4},
                                           {"1.png", 70, 2, 1, 2, 2, 2, 1}};
  // The pixel hashes are checked against the written PNGs in the command's tests.
  ASSERT_EQ(record.frames.size(), frames.size());
  // The hashes are copied from the record so that the whole-frame comparison below can cover the
  // other fields. Here they are only held to their length: 128 bits are 32 hex digits.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(record.frames[i].rgbaXxh128.size(), 32u);
    frames[i].rgbaXxh128 = record.frames[i].rgbaXxh128;
  }
  // The copying above would hide a record that gave both frames one hash, so their difference is
  // checked separately.
  EXPECT_NE(frames[0].rgbaXxh128, frames[1].rgbaXxh128);
  frames[0].changedPixels = 0;  // nothing before it
  // The patch rows "01" and "10" hold two black pixels and two red ones, and the red ones fall on
  // red.
  frames[1].changedPixels = 2;  // two black pixels over the red ones
  EXPECT_EQ(record.frames, frames);

  EXPECT_EQ(describeSplit(FrameImage::fromBytes(loopingGif(5)), "a.gif").loopCount, 5u);
  const std::vector<std::uint8_t> once = test::GifBuilder(1, 1)
                                             .globalPalette({{0, 0, 0}})
                                             .frame(test::frameFromRows(0, 0, {"0"}))
                                             .build();
  // A GIF without the loop extension has no loop count at all, which must stay distinct from 0,
  // the value for looping forever.
  EXPECT_FALSE(describeSplit(FrameImage::fromBytes(once), "a.gif").loopCount.has_value());
}

TEST(FramesRecord, ReadsBackWhatWasWritten) {
  const test::TempDir dir;
  const FramesRecord record = sampleRecord();
  ASSERT_TRUE(writeFramesRecord(dir.path().string(), record));
  std::string why;
  const std::optional<FramesRecord> read = readFramesRecord(dir.path().string(), &why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(*read, record);

  FramesRecord once = record;
  once.loopCount.reset();
  once.frames.clear();
  ASSERT_TRUE(writeFramesRecord(dir.path().string(), once));
  EXPECT_EQ(readFramesRecord(dir.path().string()), once);

  // The outputs --skip-done compares: the duplicates choice and the sheet as asked.
  FramesRecord sheet = record;
  sheet.duplicates = Duplicates::Once;
  SheetOptions options;
  options.wanted = options.only = options.trim = true;
  options.columns = 3;
  options.padding = 2;
  options.maxSide = 512;
  sheet.sheet = FramesRecord::Sheet{options, "f{i:03}.png"};
  ASSERT_TRUE(writeFramesRecord(dir.path().string(), sheet));
  EXPECT_EQ(readFramesRecord(dir.path().string()), sheet);
}

// Frames given from a scratch file that failed to give one back: no record vouches for them, by
// path or in an opened folder, and the caller hears why.
TEST(FramesRecord, IsTakenBackWhenAFrameWasNotGivenWhole) {
  const test::TempDir dir;
  const FramesRecord record = sampleRecord();
  const FramesRecordList lost{record.frames.size(), [&](std::size_t i) { return record.frames[i]; },
                              [] { return Result::failure(ErrorKind::Unreadable, "block lost"); }};
  const std::filesystem::path written = dir / FramesRecord::kFileName;
  const Result byPath = writeFramesRecord(dir.path().string(), record, lost);
  EXPECT_EQ(byPath.reason(), "block lost");
  EXPECT_FALSE(std::filesystem::exists(written));

  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const Result inFolder = writeFramesRecordIn(folder, record, lost);
  EXPECT_EQ(inFolder.reason(), "block lost");
  EXPECT_FALSE(std::filesystem::exists(written));

  FramesRecordList whole = lost;
  whole.whole = [] { return Result::success(); };
  EXPECT_TRUE(writeFramesRecordIn(folder, record, whole));
  ::close(folder);
  EXPECT_EQ(readFramesRecord(dir.path().string()), record);
}

// Hundreds of frames make a record of several pieces (64 KiB each), on disk and as one line.
TEST(FramesRecord, LargeRecordsReadBackAsWrittenAndAsOneLine) {
  const test::TempDir dir;
  FramesRecord record = sampleRecord();
  record.frames.clear();
  for (std::uint32_t i = 0; i < 3000; ++i)
    record.frames.push_back({std::to_string(i) + ".png", i, 1, 0, 0, 640, 480});
  ASSERT_TRUE(writeFramesRecord(dir.path().string(), record));
  EXPECT_GT(std::filesystem::file_size(dir / FramesRecord::kFileName), std::size_t(3) << 16);
  EXPECT_EQ(readFramesRecord(dir.path().string()), record);
  const std::string line = framesRecordLine(record);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(parseFramesRecord(line), record);
}

// A record of a few hundred thousand frames passes 64 MiB: it is read back whole when the split
// it describes may have that many frames, and refused as too large when not.
TEST(FramesRecord, RecordsOver64MiBReadBackForSplitsOfThatManyFrames) {
  const test::TempDir dir;
  FramesRecord record = sampleRecord();
  record.frames.clear();
  // Names of control characters, six bytes each in JSON, make large lines of few frames.
  constexpr std::size_t kFrames = 46000;
  for (std::size_t i = 0; i < kFrames; ++i)
    record.frames.push_back({std::string(240, '\x01') + std::to_string(i), 0, 1, 0, 0, 1, 1});
  ASSERT_TRUE(writeFramesRecord(dir.path().string(), record));
  ASSERT_GT(std::filesystem::file_size(dir / FramesRecord::kFileName), std::uint64_t(64) << 20);
  std::string why;
  const std::optional<FramesRecord> read =
      readFramesRecord(dir.path().string(), &why, recordBytesFor(kFrames));
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(read->frames.size(), kFrames);
  EXPECT_EQ(*read, record);
  EXPECT_EQ(readFramesRecord(dir.path().string(), &why, recordBytesFor(10)), std::nullopt);
  EXPECT_EQ(why, "file too large");
}

// The name takes no part in the comparison, so a renamed GIF is still the same source. A
// difference in either size or digest is enough to make it another one.
TEST(FramesRecord, SameSourceMeansSameSizeAndDigest) {
  const FramesRecord record = sampleRecord();
  FramesRecord renamed = record;
  renamed.sourceName = "other.gif";
  EXPECT_TRUE(record.sameSourceAs(renamed));
  FramesRecord longer = record;
  ++longer.sourceBytes;
  EXPECT_FALSE(record.sameSourceAs(longer));
  FramesRecord changed = record;
  changed.sourceSha256[0] = 'b';
  EXPECT_FALSE(record.sameSourceAs(changed));
}

TEST(FramesRecord, RefusesWhatIsNotARecordAndSaysWhy) {
  // A short record without the optional loop count and pixel counts. The cases below each spoil
  // one thing in it, so it must itself be readable, which the end of the test checks.
  const std::string good =
      R"({"format": "tindrel-frames/1", "source": {"name": "a.gif", "bytes": 9, "sha256": "ab"},
          "width": 1, "height": 1, "frameCount": 1,
          "frames": [{"file": "0.png", "delayMs": 0, "disposal": 0, "left": 0, "top": 0,
                      "width": 1, "height": 1}]})";
  // Replaces the first occurrence, so "width": 1, means the record's width and not the frame's.
  // The text must occur in good: otherwise find() gives npos and replace() throws.
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;  // empty: no file at all
    const char* why;
  };
  // When a field is at fault, the reason names its key in quotes. A wrong frameCount is reported
  // against "frames", the list it disagrees with.
  const std::vector<Case> cases = {
      {"missing", "", "file not found"},
      {"not_json", "{\"format\": ", "not JSON"},
      {"trailing_text", good + "x", "not JSON"},
      {"fraction", replaced("\"width\": 1,", "\"width\": 1.5,"), "not JSON"},
      {"another_format", replaced("tindrel-frames/1", "tindrel-frames/2"), "another format"},
      {"no_source", replaced("\"source\"", "\"sauce\""), "\"source\""},
      {"count_differs", replaced("\"frameCount\": 1", "\"frameCount\": 2"), "\"frames\""},
      {"path_not_name", replaced("\"0.png\"", "\"../0.png\""), "\"file\""},
      {"disposal_out_of_range", replaced("\"disposal\": 0", "\"disposal\": 8"), "\"disposal\""},
      {"negative_size", replaced("\"bytes\": 9", "\"bytes\": -9"), "\"bytes\""},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the one without a file cannot find a record left by another
    // case.
    const test::TempDir dir;
    if (!c.text.empty())
      writeText(dir / FramesRecord::kFileName, c.text);
    std::string why;
    EXPECT_FALSE(readFramesRecord(dir.path().string(), &why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
  const test::TempDir dir;
  writeText(dir / FramesRecord::kFileName, good);
  EXPECT_TRUE(readFramesRecord(dir.path().string()));
}

// The delay a browser plays beside the file's: 10 ms or less plays as 100 ms in every format (a
// GIF's 0 and 1 hundredths; an APNG's or WebP's milliseconds alike), anything longer as written.
TEST(FramesRecord, ListsThePlayedDelayBesideTheFilesOwn) {
  struct Case {
    std::uint32_t delayMs;
    std::uint32_t playedMs;
  };
  const Case cases[] = {{0, 100}, {1, 100}, {10, 100},     {11, 11},
                        {14, 14}, {20, 20}, {65535, 65535}};
  for (const Case& c : cases) {
    FramesRecordFrame frame{"0.png", c.delayMs, 0, 0, 0, 1, 1};
    const std::optional<JsonValue> json = JsonValue::parse(framesRecordFrameText(frame));
    ASSERT_TRUE(json && json->find("playedDelayMs")) << c.delayMs;
    EXPECT_EQ(json->find("delayMs")->integer(), std::int64_t(c.delayMs));
    EXPECT_EQ(json->find("playedDelayMs")->integer(), std::int64_t(c.playedMs)) << c.delayMs;
  }

  // Through a split's record of a GIF with hundredths 0, 1, 2 and 7.
  std::vector<test::BuiltFrame> frames(4, test::frameFromRows(0, 0, {"0"}));
  test::GifBuilder builder(1, 1);
  builder.globalPalette({{0, 0, 0}});
  const std::uint16_t hundredths[] = {0, 1, 2, 7};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i].control = true;
    frames[i].delay = hundredths[i];
    builder.frame(frames[i]);
  }
  const std::optional<JsonValue> record = JsonValue::parse(
      framesRecordLine(describeSplit(FrameImage::fromBytes(builder.build()), "a.gif")));
  ASSERT_TRUE(record);
  std::vector<std::int64_t> played;
  for (const JsonValue& frame : record->find("frames")->array())
    played.push_back(frame.find("playedDelayMs")->integer());
  EXPECT_EQ(played, (std::vector<std::int64_t>{100, 100, 20, 70}));
}

}  // namespace
}  // namespace tindrel
