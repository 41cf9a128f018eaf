// What tindrel-split reports is what it did: a cut GIF is reported as cut, a partial split is not
// taken for a done one, and the manifest loses no line silently.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"
#include "support/ChildProcess.h"
#include "support/GifBuilder.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/Engine.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Three frames of 16 x 16 noise, each after a control extension (8 bytes).
test::GifBuilder threeFrames() {
  test::GifBuilder gif(16, 16);
  gif.globalPalette({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
  std::uint32_t seed = 7;
  for (int f = 0; f < 3; ++f) {
    test::BuiltFrame frame;
    frame.width = frame.height = 16;
    frame.control = true;
    frame.delay = 5;
    for (int i = 0; i < 256; ++i) {
      seed = seed * 1103515245u + 12345u;
      frame.indices.push_back(std::uint8_t(seed >> 30));
    }
    gif.frame(frame);
  }
  return gif;
}

// The frames a cut GIF holds are kept, as a browser shows them, and every report says it is cut.
TEST(TrueResult, ACutGifIsReportedAsCutEverywhere) {
  const test::GifBuilder gif = threeFrames();
  const Bytes whole = gif.build();
  const std::vector<std::size_t> descriptors = gif.descriptorOffsets();
  ASSERT_EQ(descriptors.size(), 3u);
  struct Case {
    const char* name;
    std::size_t keep;
    std::optional<EarlyEnd> end;  // none: the file is whole as far as its frames go
  };
  const Case cases[] = {
      {"inside frame 2's data", descriptors[2] + 40, EarlyEnd{descriptors[2] + 40, 2, true, {}}},
      {"inside the block before frame 2", descriptors[2] - 4,
       EarlyEnd{descriptors[2] - 4, 2, false, {}}},
      {"only the trailer missing", whole.size() - 1, std::nullopt},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    writeBytes(dir.path() / "x.gif", Bytes(whole.begin(), whole.begin() + long(c.keep)));
    const test::ProgramOutcome outcome = test::runProgram(
        TINDREL_SPLIT_EXE, {"-o", "out", "--manifest", "list.jsonl", "x.gif"}, dir.path().string());
    const std::size_t frames = c.end && !c.end->frameCut ? 2 : 3;
    const std::string written =
        "x.gif: " + std::to_string(frames) + " frames written to out/Split-x.gif";
    const std::optional<FramesRecord> record = readFramesRecord(dir / "out/Split-x.gif");
    ASSERT_TRUE(record) << c.name;
    EXPECT_EQ(record->frames.size(), frames) << c.name;
    EXPECT_EQ(record->sourceEndsEarly, c.end) << c.name;
    const std::string manifest = readText(dir.path() / "list.jsonl");
    if (!c.end) {
      EXPECT_EQ(outcome.status, 0) << c.name << outcome.err;
      EXPECT_EQ(outcome.out, written + "\n") << c.name;
      EXPECT_TRUE(contains(manifest, "\"status\": \"done\"")) << c.name << manifest;
      EXPECT_FALSE(contains(readText(dir.path() / "out/Split-x.gif/frames.json"), "sourceEnds"));
      continue;
    }
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.out, written + " (cut short)\n") << c.name;
    const std::string where = "the file ends early, at byte " + std::to_string(c.keep);
    EXPECT_TRUE(contains(outcome.err, "tindrel-split: x.gif: " + where)) << c.name << outcome.err;
    EXPECT_TRUE(contains(manifest, "\"status\": \"cut\"")) << c.name << manifest;
    EXPECT_TRUE(contains(manifest, where)) << c.name << manifest;
    EXPECT_TRUE(
        contains(readText(dir.path() / "out/Split-x.gif/frames.json"), "\"sourceEnds\": \"early\""))
        << c.name;
  }
}

// A read error near the start of a file (a bad sector past its first bytes) is reported as the
// read error, whatever the format: never as "not a GIF file".
TEST(TrueResult, AReadErrorNearTheStartIsTheReason) {
  const std::string encoded = test::corpusDir() + "/anim/encoded/";
  for (const std::string& source :
       {encoded + "muybridge-ffmpeg.png", encoded + "muybridge-lossless.webp",
        test::corpusDir() + "/real/muybridge.gif"}) {
    test::TempDir dir;
    const std::string name = "x.eio" + fs::path(source).extension().string();
    fs::copy_file(source, dir.path() / name);
    const test::ProgramOutcome outcome =
        test::runProgram(TINDREL_SPLIT_EXE, {"-o", "out", name}, dir.path().string(), [] {
          return ::setenv("LD_PRELOAD", TINDREL_READ_ERROR_SHIM, 1) == 0 &&
                 ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1) == 0;
        });
    EXPECT_EQ(outcome.status, 1) << name;
    EXPECT_TRUE(
        contains(outcome.err, name + ": not a readable image (read error: Input/output error)"))
        << name << ": " << outcome.err;
    EXPECT_FALSE(contains(outcome.err, "GIF")) << outcome.err;
  }
}

// --skip-done opens a source by its content, as a split does: an APNG or a WebP split before is
// skipped, and one whose bytes changed since is split again.
TEST(TrueResult, SkipDoneSkipsAnimatedPngAndWebpToo) {
  for (const char* name : {"muybridge-ffmpeg.png", "muybridge-lossless.webp"}) {
    test::TempDir dir;
    fs::copy_file(test::corpusDir() + "/anim/encoded/" + name, dir.path() / name);
    const std::vector<std::string> args = {"-o", "out", "--skip-done", name};
    ASSERT_EQ(test::runProgram(TINDREL_SPLIT_EXE, args, dir.path().string()).status, 0);
    const test::ProgramOutcome again =
        test::runProgram(TINDREL_SPLIT_EXE, args, dir.path().string());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(contains(again.out, "skipped")) << name << again.out;
    std::ofstream(dir.path() / name, std::ios::binary | std::ios::app) << '\0';
    const test::ProgramOutcome changed =
        test::runProgram(TINDREL_SPLIT_EXE, args, dir.path().string());
    EXPECT_FALSE(contains(changed.out, "skipped")) << name << changed.out;
  }
}

// A frame list that names no frame of a GIF fails that GIF and leaves its earlier split as it
// was; one that names some frames past the end writes the others and says which were past it.
TEST(TrueResult, AFrameListPastTheEndIsNeverAnEmptySuccess) {
  test::TempDir dir;
  writeBytes(dir.path() / "x.gif", threeFrames().build());
  const auto run = [&](const std::vector<std::string>& frames) {
    std::vector<std::string> args = {"-o", "out", "--manifest", "list.jsonl"};
    args.insert(args.end(), frames.begin(), frames.end());
    args.push_back("x.gif");
    return test::runProgram(TINDREL_SPLIT_EXE, args, dir.path().string());
  };
  ASSERT_EQ(run({}).status, 0);
  const std::string record = readText(dir.path() / "out/Split-x.gif/frames.json");
  for (const char* list : {"3-", "40", "3-9,12"}) {
    const test::ProgramOutcome none = run({"--frames", list});
    EXPECT_EQ(none.status, 1) << list;
    EXPECT_EQ(none.out, "") << list;
    EXPECT_TRUE(contains(none.err,
                         "x.gif: the frame list names no frame of the file (it has 3 "
                         "frames)"))
        << list << none.err;
    EXPECT_EQ(readText(dir.path() / "out/Split-x.gif/frames.json"), record) << list;
    for (const char* frame : {"0.png", "1.png", "2.png"})
      EXPECT_TRUE(fs::exists(dir.path() / "out/Split-x.gif" / frame)) << list << frame;
  }
  const test::ProgramOutcome some = run({"--frames", "1-5,40"});
  EXPECT_EQ(some.status, 0) << some.err;
  EXPECT_EQ(some.out, "x.gif: 2 frames written to out/Split-x.gif\n");
  const std::string past = "frames 3-5,40 are past the end (the file has 3 frames)";
  EXPECT_TRUE(contains(some.err, "x.gif: " + past)) << some.err;
  EXPECT_TRUE(
      contains(readText(dir.path() / "list.jsonl"), "\"status\": \"done\", \"reason\": \"" + past))
      << readText(dir.path() / "list.jsonl");
  ASSERT_EQ(readFramesRecord(dir / "out/Split-x.gif")->frames.size(), 2u);

  const test::ProgramOutcome info = test::runProgram(
      TINDREL_SPLIT_EXE, {"--info", "--frames", "7", "x.gif"}, dir.path().string());
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.out, "");
  EXPECT_TRUE(contains(info.err, "names no frame")) << info.err;
}

// A cut APNG or AVIF keeps its whole frames and is reported as cut, with the reader's reason.
TEST(TrueResult, ACutAnimationIsReportedAsCutWithItsReason) {
  struct Case {
    const char* source;
    std::size_t keep;
    std::size_t frames;
    const char* why;
  };
  const Case cases[] = {
      {"anim/generated/p05.png", 1500, 1, "the file is cut inside its"},
      {"anim/avif/f13-420-8b-f.avif", 4000, 5, "the file is cut inside frame 5"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string text = readText(fs::path(test::corpusDir()) / c.source);
    writeBytes(dir.path() / "x", Bytes(text.begin(), text.begin() + long(c.keep)));
    const test::ProgramOutcome outcome = test::runProgram(
        TINDREL_SPLIT_EXE, {"-o", "out", "--manifest", "list.jsonl", "x"}, dir.path().string());
    EXPECT_EQ(outcome.status, 1) << c.source;
    EXPECT_EQ(outcome.out,
              "x: " + std::to_string(c.frames) + " frames written to out/Split-x (cut short)\n")
        << c.source;
    EXPECT_TRUE(contains(outcome.err, "the file ends early, at byte " + std::to_string(c.keep)))
        << outcome.err;
    EXPECT_TRUE(contains(outcome.err, c.why)) << outcome.err;
    EXPECT_TRUE(contains(readText(dir.path() / "list.jsonl"), "\"status\": \"cut\""));
    const std::optional<FramesRecord> record = readFramesRecord(dir / "out/Split-x");
    ASSERT_TRUE(record) << c.source;
    EXPECT_EQ(record->sourceEndsEarly, (EarlyEnd{c.keep, c.frames, false, {}})) << c.source;
  }
}

// --skip-done skips a GIF only when its folder holds the frames asked for now, under the names
// asked for now.
TEST(TrueResult, SkipDoneSkipsOnlyASplitOfTheSameFramesAndNames) {
  struct Case {
    std::vector<std::string> before;
    std::vector<std::string> now;
    bool skipped;
  };
  const Case cases[] = {
      {{"--frames", "0"}, {}, false},
      {{"--name", "f{i}.png"}, {}, false},
      {{}, {"--frames", "1-2"}, false},
      {{"--frames", "0-"}, {}, true},
      {{"--frames", "1,2", "--name", "{i:03}.png"},
       {"--name", "{i:03}.png", "--frames", "1-"},
       true},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    writeBytes(dir.path() / "x.gif", threeFrames().build());
    std::vector<std::string> first = {"-o", "out"};
    first.insert(first.end(), c.before.begin(), c.before.end());
    first.push_back("x.gif");
    ASSERT_EQ(test::runProgram(TINDREL_SPLIT_EXE, first, dir.path().string()).status, 0);
    std::vector<std::string> second = {"-o", "out", "--skip-done"};
    second.insert(second.end(), c.now.begin(), c.now.end());
    second.push_back("x.gif");
    const test::ProgramOutcome outcome =
        test::runProgram(TINDREL_SPLIT_EXE, second, dir.path().string());
    const std::string what =
        testing::PrintToString(c.before) + " then " + testing::PrintToString(c.now);
    EXPECT_EQ(outcome.status, 0) << what << outcome.err;
    EXPECT_EQ(contains(outcome.out, "skipped"), c.skipped) << what << outcome.out;
    const std::optional<FramesRecord> record = readFramesRecord(dir / "out/Split-x.gif");
    ASSERT_TRUE(record) << what;
    // The second run's frames are the ones listed now.
    for (const FramesRecordFrame& frame : record->frames)
      EXPECT_TRUE(fs::exists(dir.path() / "out/Split-x.gif" / frame.file)) << what << frame.file;
    if (!c.skipped) {
      EXPECT_EQ(record->frames.size(), c.now.empty() ? 3u : 2u) << what;
    }
  }
}

// A manifest line the disk does not take whole is taken back, and the run says the manifest could
// not be used (status 3); a line torn by an earlier run does not swallow the next one.
TEST(TrueResult, AManifestLineIsWholeOrAbsentAndALostOneFailsTheRun) {
  const std::string before = "{\"source\": \"a.gif\"}\n{\"source\": \"b.g";  // torn last line
  struct Case {
    const char* name;
    std::string manifest;
    rlim_t sizeLimit;  // RLIM_INFINITY: none
    int status;
    std::string after;  // the manifest's text afterwards, up to the new line
  };
  const Case cases[] = {
      {"disk full", "/dev/full", RLIM_INFINITY, 3, ""},
      {"size limit inside the line", "list.jsonl", rlim_t(before.size() + 20), 3, before},
      {"after a torn line", "list.jsonl", RLIM_INFINITY, 1, before + "\n"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::ofstream(dir.path() / "list.jsonl") << before;
    const rlim_t limit = c.sizeLimit;
    const test::ProgramOutcome outcome =
        test::runProgram(TINDREL_SPLIT_EXE, {"-o", "out", "--manifest", c.manifest, "gone.gif"},
                         dir.path().string(), [limit] {
                           const rlimit size{limit, limit};
                           return ::setrlimit(RLIMIT_FSIZE, &size) == 0;
                         });
    EXPECT_EQ(outcome.status, c.status) << c.name << outcome.err;
    if (c.manifest == "/dev/full") {
      EXPECT_TRUE(contains(outcome.err, "manifest not writable (No space left on device)"))
          << outcome.err;
      continue;
    }
    const std::string text = readText(dir.path() / "list.jsonl");
    if (c.status == 3) {
      EXPECT_EQ(text, c.after) << c.name;  // stderr, a file here, is under the limit as well
    } else {
      EXPECT_EQ(text.substr(0, c.after.size()), c.after) << c.name;
      EXPECT_TRUE(contains(text.substr(c.after.size()), "\"source\": \"gone.gif\"")) << text;
    }
  }
}

// -r reports each folder it cannot list, with a manifest line, and counts it as a failure; the
// GIFs it can reach are split.
TEST(TrueResult, RecursiveReportsUnreadableFoldersAsFailures) {
  test::TempDir dir;
  fs::permissions(dir.path(), fs::perms(0777));
  for (const char* folder : {"in", "in/shut", "in/sub"})
    fs::create_directory(dir.path() / folder);
  for (const char* gif : {"in/a.gif", "in/shut/b.gif", "in/sub/c.gif"})
    writeBytes(dir.path() / gif, threeFrames().build());
  fs::permissions(dir.path() / "in/shut", fs::perms::none);
  const test::ProgramOutcome outcome = test::runProgram(
      test::programForAnyUser(TINDREL_SPLIT_EXE),
      {"-o", "out", "--manifest", "list.jsonl", "-r", "in"}, dir.path().string(), test::dropRoot);
  fs::permissions(dir.path() / "in/shut", fs::perms(0777));
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_TRUE(
      contains(outcome.err, "tindrel-split: in/shut: folder not readable (Permission denied)"))
      << outcome.err;
  EXPECT_TRUE(fs::exists(dir.path() / "out/Split-a.gif/frames.json"));
  EXPECT_TRUE(fs::exists(dir.path() / "out/sub/Split-c.gif/frames.json"));
  const std::string manifest = readText(dir.path() / "list.jsonl");
  EXPECT_TRUE(contains(manifest,
                       "{\"source\": \"in/shut\", \"folder\": \"\", \"frames\": 0, "
                       "\"status\": \"failed\""))
      << manifest;
}

// Where a mirrored GIF goes never depends on the order of the list: a GIF a.gif beside an input
// folder Split-a.gif (whose GIFs the mirror puts under out/Split-a.gif) goes to
// "Split-a.gif (2)" whichever comes first.
TEST(TrueResult, MirrorPlacementDoesNotDependOnTheOrder) {
  for (const bool gifFirst : {true, false}) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "in/Split-a.gif");
    writeBytes(dir.path() / "in/a.gif", threeFrames().build());
    writeBytes(dir.path() / "in/Split-a.gif/b.gif", threeFrames().build());
    std::ofstream(dir.path() / "list.txt")
        << (gifFirst ? "in/a.gif\nin/Split-a.gif/b.gif\n" : "in/Split-a.gif/b.gif\nin/a.gif\n");
    const test::ProgramOutcome outcome = test::runProgram(
        TINDREL_SPLIT_EXE, {"-o", "out", "--mirror", "in", "--files-from", "list.txt"},
        dir.path().string());
    EXPECT_EQ(outcome.status, 0) << gifFirst << outcome.err;
    const std::optional<FramesRecord> a = readFramesRecord(dir / "out/Split-a.gif (2)");
    EXPECT_TRUE(a && a->sourceName == "a.gif") << "a.gif first: " << gifFirst;
    EXPECT_TRUE(readFramesRecord(dir / "out/Split-a.gif/Split-b.gif")) << gifFirst;
    EXPECT_FALSE(readFramesRecord(dir / "out/Split-a.gif")) << gifFirst;
  }
}

// A name with an escape sequence is quoted as ls quotes it when the report goes to a terminal,
// so that it cannot recolour or rewrite the screen; through a pipe it stays the bytes it is.
TEST(TrueResult, EscapeSequencesInNamesAreQuotedOnATerminal) {
  const std::string name = "a\033[2Jred.gif";
  const std::string quoted = "'a'$'\\033''[2Jred.gif'";
  for (const bool terminal : {true, false}) {
    test::TempDir dir;
    writeBytes(dir.path() / name, threeFrames().build());
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(pty, 0);
    ASSERT_EQ(::grantpt(pty), 0);
    ASSERT_EQ(::unlockpt(pty), 0);
    const std::string side = ::ptsname(pty);
    const test::ProgramOutcome outcome = test::runProgram(
        TINDREL_SPLIT_EXE, {"-q", "-o", "out", name, "gone\033[5m.gif"}, dir.path().string(),
        [&side, terminal] {
          const int fd = ::open(side.c_str(), O_RDWR | O_NOCTTY);
          return !terminal ||
                 (fd >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0 && ::dup2(fd, STDERR_FILENO) >= 0);
        });
    std::string shown = outcome.out + outcome.err;
    ::fcntl(pty, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pty, buffer, sizeof buffer)) > 0;)
      shown.append(buffer, std::size_t(n));
    ::close(pty);
    EXPECT_EQ(outcome.status, 1);
    if (terminal) {
      EXPECT_EQ(shown.find('\033'), std::string::npos) << shown;
      EXPECT_TRUE(
          contains(shown, quoted + ": 3 frames written to 'out/Split-a'$'\\033''[2Jred.gif'"))
          << shown;
      EXPECT_TRUE(contains(shown, "tindrel-split: 'gone'$'\\033''[5m.gif': file does not exist"))
          << shown;
    } else {
      EXPECT_TRUE(contains(outcome.out, name + ": 3 frames written to out/Split-" + name))
          << outcome.out;
    }
  }
}

}  // namespace
}  // namespace tindrel
