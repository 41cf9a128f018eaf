// Damaged, crafted and mistaken files: each opens without a crash, as frames that show what the
// file holds or as an empty image with a reason, never as something in between.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/png/PngWriter.h"
#include "support/ChildProcess.h"
#include "support/GifBuilder.h"
#include "support/LzwCodes.h"
#include "support/PngRead.h"
#include "support/TempDir.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Digits in the rows below are indices into this list: 0 black, 1 red, 2 green, 3 blue.
const std::vector<test::Rgb> kColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Two frames: a 3 x 2 picture, then one changed pixel.
test::GifBuilder twoFrames() {
  // Returned as a builder, not as bytes, so a case can still leave out the trailer or add a frame
  // before calling build().
  test::GifBuilder gif(3, 2);
  gif.globalPalette(kColours).frame(test::frameFromRows(0, 0, {"123", "321"}));
  gif.frame(test::frameFromRows(1, 1, {"0"}));
  return gif;
}

RgbaImage pictureOf(std::uint32_t width,
                    std::uint32_t height,
                    const std::vector<std::uint8_t>& indices,
                    const std::vector<test::Rgb>& palette) {
  // The indices are used unchecked, so each must lie inside the palette passed in. Every pixel
  // comes out opaque. A case that expects transparent pixels has to add them itself.
  RgbaImage image{width, height, {}};
  for (const std::uint8_t index : indices)
    image.pixels.insert(image.pixels.end(),
                        {palette[index][0], palette[index][1], palette[index][2], 255});
  return image;
}

// A 64 x 64 frame written one code per pixel: 4096 codes fill the table on the way.
std::vector<std::uint8_t> tableFillingPixels() {
  // i / 64 is the row number, which shifts the pattern by one colour per row: row 0 starts with 0,
  // and row 1, at i = 64, with (448 + 1) % 4 = 1. Values stay within 0 to 3, which fits a minimum
  // code size of 2.
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 64 * 64; ++i)
    pixels.push_back(std::uint8_t((i * 7 + i / 64) % 4));
  return pixels;
}

// GIF codes have at most 12 bits, so the table ends at 4096 entries. An encoder may then send a
// clear code or carry on with the full table. A decoder has to stop adding entries in the second
// case, and both files must show the same picture.
Bytes tableFillingGif(bool clearWhenFull) {
  test::BuiltFrame frame;
  frame.width = 64;
  frame.height = 64;
  frame.minCodeSize = 2;
  frame.rawData = test::literalLzw(tableFillingPixels(), 2, clearWhenFull).bytes;
  return test::GifBuilder(64, 64).globalPalette(kColours).frame(frame).build();
}

// What a case must open as. An empty image must say why, with this kind.
struct Expected {
  // Decides which of the fields below count: with any other kind, expectOpensAs() checks for an
  // empty image and does not look at frames, sizes or pictures.
  ErrorKind refusedAs = ErrorKind::None;  // None: it opens with frames
  std::size_t frames = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<RgbaImage> pictures;  // frame by frame when given
};

// Functions instead of finished data, so the bytes and pictures of a case are built when its test
// runs and not when the cases are registered. Lambdas without captures convert to these pointers.
struct InputCase {
  const char* name;
  Bytes (*bytes)();
  Expected (*expected)();
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it, a failure would
// show the raw bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* out) {
  *out << c.name;
}

Expected refused(ErrorKind kind) {
  return Expected{kind, 0, 0, 0, {}};
}

// The two frames of twoFrames() as the intact file shows them.
Expected twoFramesIntact() {
  RgbaImage first = pictureOf(3, 2, {1, 2, 3, 3, 2, 1}, kColours);
  RgbaImage second = first;
  // Row 1 plus 4 bytes is the pixel at x = 1, the one the second frame paints black. Only three
  // colour bytes are copied, so its alpha stays 255.
  std::copy(kColours[0].begin(), kColours[0].end(), second.row(1) + 4);
  return Expected{ErrorKind::None, 2, 3, 2, {first, second}};
}

// Takes the image by non-const reference because checking the pictures means selecting one frame
// after another.
void expectOpensAs(FrameImage& image, const Expected& expected) {
  if (expected.refusedAs != ErrorKind::None) {
    EXPECT_EQ(image.frameCount(), 0u);
    EXPECT_EQ(image.loadResult().kind(), expected.refusedAs) << image.loadResult().reason();
    EXPECT_FALSE(image.loadResult().reason().empty());
    EXPECT_EQ(image.width(), 0u);
    EXPECT_EQ(image.height(), 0u);
    // A refused file must leave nothing behind: no size, no frame count and no active picture,
    // besides a reason that is not empty.
    EXPECT_TRUE(image.activeFrame().empty());
    return;
  }
  // ASSERT and not EXPECT: with a wrong frame count the comparisons below would only repeat the
  // failure. It leaves this function, not the calling test.
  ASSERT_EQ(image.frameCount(), expected.frames) << image.loadResult().reason();
  EXPECT_EQ(image.width(), expected.width);
  EXPECT_EQ(image.height(), expected.height);
  // Last to first, as a split walks.
  for (std::size_t i = image.frameCount(); i-- > 0;) {
    // Going backwards, a frame cannot simply be painted over the one shown just before. Its canvas
    // has to come out right from the frames that precede it in the file.
    image.selectActiveFrame(i);
    const RgbaImage& frame = image.activeFrame();
    ASSERT_EQ(frame.pixels.size(), std::size_t(expected.width) * expected.height * 4);
    // Frames beyond the given pictures are still held to the canvas size and to being encodable as
    // PNG.
    if (i < expected.pictures.size()) {
      EXPECT_EQ(test::compareRgba(expected.pictures[i], frame), "") << "frame " << i;
    }
    EXPECT_FALSE(encodePng(frame).empty()) << "frame " << i << " has no PNG";
  }
}

class HostileInput : public testing::TestWithParam<InputCase> {};

// Runs once per InputCase. The image comes from memory, so no file name can influence how the
// bytes are recognised.
TEST_P(HostileInput, OpensAsWhatItHoldsOrAsEmptyWithAReason) {
  FrameImage image = FrameImage::fromBytes(GetParam().bytes());
  expectOpensAs(image, GetParam().expected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    HostileInput,
    testing::Values(
        InputCase{"EmptyFile", [] { return Bytes{}; },
                  [] { return refused(ErrorKind::NotAnImage); }},
        InputCase{"HeaderOnly", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; },
                  [] { return refused(ErrorKind::NotAnImage); }},
        InputCase{"PngRenamed",
                  [] {
                    return encodePng(pictureOf(2, 1, {1, 2}, kColours));
                  },
                  // Told by its bytes, not its name: a still PNG is a one-frame image.
                  [] {
                    return Expected{ErrorKind::None, 1, 2, 1, {pictureOf(2, 1, {1, 2}, kColours)}};
                  }},
        InputCase{"JpegRenamed",
                  [] {
                    // The start of a JPEG file, its JFIF header followed directly by the end
                    // marker. It is refused as a kind of file, before any question of damage
                    // arises.
                    return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
                                 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9};
                  },
                  [] { return refused(ErrorKind::NotAnImage); }},
        InputCase{"MissingTrailer", [] { return twoFrames().trailer(false).build(); },
                  twoFramesIntact},
        InputCase{"DataAfterTrailer",
                  [] {
                    Bytes gif = twoFrames().build();
                    // Another header and a stray descriptor, as a second file glued on would.
                    const Bytes more = twoFrames().build();
                    // Reading on past the trailer would show up as four frames where two are
                    // expected.
                    gif.insert(gif.end(), more.begin(), more.end());
                    return gif;
                  },
                  twoFramesIntact},
        InputCase{
            "ClearCodeAtTheTableEnd", [] { return tableFillingGif(true); },
            [] {
              // 64 * 64 pixels with one code each reach the end of the table within the frame, so
              // the pixels after the clear code test that decoding starts over with short codes.
              return Expected{
                  ErrorKind::None, 1, 64, 64, {pictureOf(64, 64, tableFillingPixels(), kColours)}};
            }},
        InputCase{
            "FullTableWithoutClearCode", [] { return tableFillingGif(false); },
            [] {
              // The same picture as in the case before: running on with a full table is not
              // damage, and no pixel may be lost.
              return Expected{
                  ErrorKind::None, 1, 64, 64, {pictureOf(64, 64, tableFillingPixels(), kColours)}};
            }},
        // The second row starts with a code the table does not hold yet: the first row stays.
        InputCase{"CodeBeyondTheTable",
                  [] {
                    test::LzwCodeWriter codes(2);
                    codes.clear();
                    for (unsigned pixel : {1u, 2u, 3u})
                      codes.code(pixel);
                    // LZW allows a code for the entry that is just being made, so nextCode() alone
                    // could still be valid. One more is certainly out of reach.
                    codes.code(codes.nextCode() + 1);
                    // A valid code after the bad one. The expected picture has no pixel from it,
                    // so decoding must end at the bad code and not resume behind it.
                    codes.code(1);
                    codes.end();
                    test::BuiltFrame frame;
                    frame.width = 3;
                    frame.height = 2;
                    frame.minCodeSize = 2;
                    frame.rawData = codes.bytes();
                    return test::GifBuilder(3, 2).globalPalette(kColours).frame(frame).build();
                  },
                  [] {
                    // Built as one row and then stretched: the resize to 3 * 2 * 4 = 24 bytes
                    // fills the second row with zeros, which is transparent and not black.
                    RgbaImage picture = pictureOf(3, 1, {1, 2, 3}, kColours);
                    picture.height = 2;
                    picture.pixels.resize(3 * 2 * 4, 0);
                    return Expected{ErrorKind::None, 1, 3, 2, {picture}};
                  }},
        // Browsers paint opaque black where a frame has no colour table or an index past it.
        InputCase{
            "NoPaletteAtAll",
            [] { return test::GifBuilder(2, 1).frame(test::frameFromRows(0, 0, {"01"})).build(); },
            [] {
              // Both indices of the file, 0 and 1, must come out black, so the expected picture
              // uses a palette of that single colour.
              return Expected{ErrorKind::None, 1, 2, 1, {pictureOf(2, 1, {0, 0}, {{0, 0, 0}})}};
            }},
        InputCase{
            "IndexBeyondThePalette",
            [] {
              test::BuiltFrame frame = test::frameFromRows(0, 0, {"13"});
              // Index 3 takes two bits, more than a palette of two colours would need, so the code
              // size is set by hand.
              frame.minCodeSize = 2;
              return test::GifBuilder(2, 1)
                  .globalPalette({{0, 0, 255}, {255, 0, 0}})
                  .frame(frame)
                  .build();
            },
            [] {
              // This palette is for the expected picture only: its entry 0 stands for the black of
              // the index past the end, entry 1 for the file's red.
              return Expected{
                  ErrorKind::None, 1, 2, 1, {pictureOf(2, 1, {1, 0}, {{0, 0, 0}, {255, 0, 0}})}};
            }},
        // A frame of no pixels is a frame that paints nothing.
        InputCase{"ZeroSizedFrame",
                  [] {
                    // Width and height are left unset. The data still is a proper LZW stream, one
                    // that holds no pixels.
                    test::BuiltFrame empty;
                    empty.minCodeSize = 2;
                    empty.rawData = test::lzwEncode({}, 2);
                    return twoFrames().frame(empty).build();
                  },
                  [] {
                    // The empty frame counts as a third frame, and its picture is that of the
                    // second frame again.
                    Expected e = twoFramesIntact();
                    e.frames = 3;
                    e.pictures.push_back(e.pictures.back());
                    return e;
                  }},
        // The canvas grows to hold the first frame, as browsers show it.
        InputCase{
            "ZeroSizedScreen",
            [] {
              // The screen says 0 x 0 and the frame is 2 x 2, so the image must open with the
              // frame's size.
              return test::GifBuilder(0, 0)
                  .globalPalette(kColours)
                  .frame(test::frameFromRows(0, 0, {"12", "30"}))
                  .build();
            },
            [] {
              return Expected{ErrorKind::None, 1, 2, 2, {pictureOf(2, 2, {1, 2, 3, 0}, kColours)}};
            }},
        InputCase{"ZeroSizedScreenAndFrame",
                  [] {
                    // With a frame of no pixels there is nothing for the canvas to grow to, so no
                    // picture can be shown and the file is refused.
                    test::BuiltFrame empty;
                    empty.minCodeSize = 2;
                    empty.rawData = test::lzwEncode({}, 2);
                    return test::GifBuilder(0, 0).globalPalette(kColours).frame(empty).build();
                  },
                  [] { return refused(ErrorKind::NotAnImage); }}),
    [](const testing::TestParamInfo<InputCase>& tested) { return std::string(tested.param.name); });

// Files that are not there or cannot be read: the kind tells the caller which message to show.
TEST(HostileFile, MissingUnreadableOrAFolderOpensEmptyWithItsKind) {
  test::TempDir dir;
  const std::string locked = dir / "locked.gif";
  {
    const Bytes gif = twoFrames().build();
    std::ofstream(locked, std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), std::streamsize(gif.size()));
  }
  fs::permissions(locked, fs::perms::none);
  // The folder must stay open to other users: otherwise the child without root rights would be
  // stopped at the folder and not at the locked file.
  fs::permissions(dir.path(), fs::perms(0755));
  fs::create_directory(dir / "folder.gif");
  std::ofstream(dir / "empty.gif").close();

  struct Case {
    std::string path;
    ErrorKind kind;
  };
  // Three things that may look alike to a user get different kinds: no such path, a path that
  // cannot be read as a file, and a file that reads well but holds no image.
  for (const Case& c : {Case{dir / "missing.gif", ErrorKind::Missing},
                        Case{dir / "folder.gif", ErrorKind::Unreadable},
                        Case{dir / "empty.gif", ErrorKind::NotAnImage}}) {
    FrameImage image = FrameImage::open(c.path);
    expectOpensAs(image, refused(c.kind));
  }
  // Root reads anything: the permission check needs an ordinary user, in a child.
  const int status = test::runInChild([&] {
    // Giving up root cannot be undone within a process, so it happens in a child and the other
    // tests keep their rights. If it does not succeed, the child reports failure instead of
    // checking nothing.
    if (!test::dropRoot())
      return false;
    const FrameImage image = FrameImage::open(locked);
    std::fprintf(stderr, "%zu frames, \"%s\"\n", image.frameCount(),
                 image.loadResult().reason().c_str());
    return image.frameCount() == 0 && image.loadResult().kind() == ErrorKind::Unreadable &&
           !image.loadResult().reason().empty();
  });
  EXPECT_EQ(status, 0) << "a file without read permission opens empty as Unreadable";
}

// Bytes this process has read so far, as the kernel counts them.
std::uint64_t bytesRead() {
  // Linux lists one "key: value" pair per line here, so reading a word and a number in turn steps
  // through them. rchar counts what read calls returned, including data that came from the cache.
  // The result is 0 if there is no such entry.
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:")
      return value;
  return 0;
}

TEST(HostileFile, ANonGifIsRefusedFromItsFirstBytes) {
  test::TempDir dir;
  const std::string zeros = dir / "zeros.gif";
  std::ofstream(zeros).close();
  // resize_file() needs an existing file, hence the empty one made first. Growing it gives 1 GiB
  // that reads as zeros.
  fs::resize_file(zeros, std::uint64_t(1) << 30);  // sparse: no disk space taken
  // The counter belongs to the process, so in a child the difference covers little besides the
  // opening of this one file.
  const int status = test::runInChild([&] {
    const std::uint64_t before = bytesRead();
    const FrameImage image = FrameImage::open(zeros);
    const std::uint64_t read = bytesRead() - before;
    std::fprintf(stderr, "read %llu bytes, \"%s\"\n", static_cast<unsigned long long>(read),
                 image.loadResult().reason().c_str());
    // The limit of 1 MiB is a thousandth of the file: generous towards buffering and the reading
    // of the counter itself, yet far below what loading the whole file would take.
    return image.loadResult().reason() == "not a GIF file" && read < (1u << 20);
  });
  EXPECT_EQ(status, 0) << "a GiB of zeros should be refused after a few bytes";
}

TEST(HostileFile, ALinkLoopAndAFolderNotToBeEnteredSayWhy) {
  test::TempDir dir;
  // A link may point to a name that does not exist yet, so the first can be made before the second
  // closes the circle.
  fs::create_symlink(dir / "b.gif", dir / "a.gif");
  fs::create_symlink(dir / "a.gif", dir / "b.gif");
  const FrameImage loop = FrameImage::open(dir / "a.gif");
  // The links themselves exist, so Missing would mislead: the path is there but leads nowhere.
  EXPECT_EQ(loop.loadResult().kind(), ErrorKind::Unreadable);
  EXPECT_EQ(loop.loadResult().reason(), "too many levels of symbolic links");

  fs::permissions(dir.path(), fs::perms(0755));
  fs::create_directory(dir / "shut");
  // The file has to be written before the folder is shut, since nothing can be created in a folder
  // without permissions by an ordinary user.
  std::ofstream(dir / "shut/in.gif") << "GIF89a";
  fs::permissions(dir / "shut", fs::perms::none);
  const int status = test::runInChild([&] {
    if (!test::dropRoot())
      return false;
    const FrameImage image = FrameImage::open(dir / "shut/in.gif");
    std::fprintf(stderr, "\"%s\"\n", image.loadResult().reason().c_str());
    // The file's own permissions are untouched. The refusal comes from the folder on the way, and
    // has to be reported as a matter of permission all the same.
    return image.loadResult().kind() == ErrorKind::Unreadable &&
           image.loadResult().reason() == "permission denied";
  });
  // Opened again before dir goes out of scope: an ordinary user could not delete the file inside a
  // folder that stays shut.
  fs::permissions(dir / "shut", fs::perms(0755));
  EXPECT_EQ(status, 0) << "a file in a folder that may not be entered is not \"missing\"";
}

}  // namespace
}  // namespace tindrel
