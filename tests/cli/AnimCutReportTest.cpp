// A cut or damaged APNG or WebP split by tindrel-split is reported as a cut GIF is: "(cut short)",
// where and why it ends on stderr, exit status 1, "cut" in the manifest, sourceEnds in frames.json.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "support/AnimDamage.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;
using test::AnimBytes;

// A file that cannot be opened reads as an empty string, so a manifest that was not written shows
// up as a failed search in it.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `keep` must not exceed `whole.size()`, since nothing here clamps it.
AnimBytes cut(const AnimBytes& whole, std::size_t keep) {
  return AnimBytes(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
}

// `frames` is both a count and the number of the first frame that must be absent: with 3, files
// 0.png to 2.png exist and 3.png does not.
struct Damaged {
  const char* what;
  AnimBytes bytes;
  std::size_t frames;  // the whole ones before the damage
  const char* why;
};

TEST(AnimCutReport, CutAndDamagedFilesAreReportedAsCutGifsAre) {
  const AnimBytes png = test::animCorpusBytes("generated/p05.png");    // 7 frames
  const AnimBytes webp = test::animCorpusBytes("generated/v01.webp");  // 7 frames
  // Chunk indices count from 0 per chunk type. The first frame has an fcTL but no fdAT, so frame 4
  // is found at fcTL 4 but at fdAT 3. Keeping one byte past a chunk's start cuts its header;
  // keeping 20 of an fcTL's 38 bytes cuts its data.
  const Damaged cases[] = {
      {"APNG cut in frame 1's fdAT header", cut(png, test::pngChunkAt(png, "fdAT", 0) + 1), 1,
       "the file is cut inside a chunk header"},
      {"APNG cut in frame 2's data", cut(png, 5200), 2, "the file is cut inside its fdAT chunk"},
      {"APNG cut in frame 5's data", cut(png, 7100), 5, "the file is cut inside its fdAT chunk"},
      {"APNG cut in frame 6's fcTL", cut(png, test::pngChunkAt(png, "fcTL", 6) + 20), 6,
       "the file is cut inside its fcTL chunk"},
      {"APNG bad CRC in frame 3's fcTL", test::withBadPngCrc(png, test::pngChunkAt(png, "fcTL", 3)),
       3, "bad CRC in a fcTL chunk"},
      {"APNG bad CRC in frame 4's fdAT", test::withBadPngCrc(png, test::pngChunkAt(png, "fdAT", 3)),
       4, "bad CRC in a fdAT chunk"},
      {"APNG zlib stream cut short in frame 3's fdAT, under a good CRC",
       test::withPngChunkDataHalved(png, test::pngChunkAt(png, "fdAT", 2)), 3,
       "frame 3 does not decode (its data is damaged)"},
      {"WebP ALPH of an unknown method in frame 1", test::withWebpAlphaMethodBroken(webp, 0), 1,
       "frame 1 does not decode (its data is damaged)"},
      {"WebP cut in frame 3", cut(webp, 600), 3, "the file ends inside a frame"},
      {"WebP cut in frame 5", cut(webp, 1500), 5, "the file ends inside a frame"},
      {"WebP cut in its last frame", cut(webp, webp.size() - 10), 6,
       "the file ends inside a frame"},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so output of an earlier case cannot satisfy the checks.
    test::TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the child starts. The name has no extension to tell the format by.
    std::ofstream(dir.path() / "x", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    const test::ProgramOutcome outcome = test::runProgram(
        TINDREL_SPLIT_EXE, {"-o", "out", "--manifest", "list.jsonl", "x"}, dir.path().string());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              "x: " + std::to_string(c.frames) + " frames written to out/Split-x (cut short)\n");
    // The byte reported is the length of the file as given, even where the damage is a bad CRC
    // further in. Frames count from 0, so 5 whole ones end "after frame 4"; each case has at least
    // one, which keeps the unsigned subtraction from wrapping.
    EXPECT_NE(outcome.err.find("x: the file ends early, at byte " + std::to_string(c.bytes.size()) +
                               " after frame " + std::to_string(c.frames - 1) + ": " + c.why),
              std::string::npos)
        << outcome.err;
    const std::string manifest = readText(dir.path() / "list.jsonl");
    EXPECT_NE(manifest.find("\"status\": \"cut\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(c.why), std::string::npos) << manifest;
    const std::optional<FramesRecord> record = readFramesRecord(dir / "out/Split-x");
    // The record is dereferenced below, so a missing one ends the test here, with the remaining
    // cases not run.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->sourceEndsEarly, (EarlyEnd{c.bytes.size(), c.frames, false, {}}));
    EXPECT_EQ(record->frames.size(), c.frames);
    for (std::size_t i = 0; i < c.frames; ++i)
      EXPECT_TRUE(fs::is_regular_file(dir.path() / "out/Split-x" / (std::to_string(i) + ".png")));
    // Together with the loop above, this pins where the output stops: the damaged frame leaves no
    // file under its number.
    EXPECT_FALSE(fs::exists(dir.path() / "out/Split-x" / (std::to_string(c.frames) + ".png")));
  }
}

}  // namespace
}  // namespace tindrel
