// GifFile keeps its frame records packed and derives some fields instead of storing them: every
// record it hands out still says exactly what the file holds, for whole, cut and odd files alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/gif/GifFile.h"
#include "support/GifBuilder.h"

namespace tindrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::vector<test::Rgb> kFour = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

auto fieldsOf(const GifFrameRecord& r) {
  return std::make_tuple(r.descriptorOffset, r.paletteOffset, r.dataOffset, r.dataEnd, r.lastBlock,
                         r.left, r.top, r.width, r.height, r.paletteEntries, r.transparentIndex,
                         r.delay, r.disposal, r.minCodeSize, r.interlaced, r.localPalette,
                         r.dataCut);
}

// A frame that uses the global table of kFour; the rest is left as a whole frame has it.
GifFrameRecord globalFrame(std::size_t descriptor, std::size_t dataEnd, std::uint16_t width) {
  GifFrameRecord r;
  r.descriptorOffset = std::uint32_t(descriptor);
  r.paletteOffset = 13;
  r.paletteEntries = 4;
  r.dataOffset = std::uint32_t(descriptor + 11);
  r.dataEnd = std::uint32_t(dataEnd);
  r.width = width;
  r.height = 1;
  r.minCodeSize = 2;
  return r;
}

Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

struct Case {
  std::string name;
  Bytes gif;
  std::vector<GifFrameRecord> expected;
};

std::vector<Case> cases() {
  std::vector<Case> all;
  {
    // Every bit of the control extension, and a transparent index beyond the table.
    test::BuiltFrame f = test::frameFromRows(1, 2, {"0123"});
    f.control = true;
    f.disposal = 7;
    f.transparentIndex = 255;
    f.delay = 65535;
    test::GifBuilder b(4, 4);
    b.globalPalette(kFour).frame(f);
    const Bytes gif = b.build();
    GifFrameRecord e = globalFrame(b.descriptorOffsets()[0], gif.size() - 1, 4);
    e.left = 1;
    e.top = 2;
    e.disposal = 7;
    e.transparentIndex = 255;
    e.delay = 65535;
    all.push_back({"global table and control extension", gif, {e}});
  }
  {
    // The largest local table puts the data furthest from the descriptor.
    test::BuiltFrame local = test::frameFromRows(0, 0, {"01", "10"});
    local.localPalette.assign(256, test::Rgb{9, 8, 7});
    local.interlaced = true;
    test::BuiltFrame bare = test::frameFromRows(0, 0, {"00"});
    bare.minCodeSize = 2;
    bare.control = true;
    bare.transparentIndex = 0;
    test::GifBuilder b(2, 2);
    b.frame(local).frame(bare);
    const Bytes gif = b.build();
    const std::size_t d0 = b.descriptorOffsets()[0];
    const std::size_t d1 = b.descriptorOffsets()[1];
    GifFrameRecord e0;
    e0.descriptorOffset = std::uint32_t(d0);
    e0.paletteOffset = std::uint32_t(d0 + 10);
    e0.paletteEntries = 256;
    e0.dataOffset = std::uint32_t(d0 + 10 + 768 + 1);
    e0.dataEnd = std::uint32_t(d1 - 8);  // the control extension of the next frame
    e0.width = 2;
    e0.height = 2;
    e0.minCodeSize = 8;
    e0.interlaced = true;
    e0.localPalette = true;
    GifFrameRecord e1;
    e1.descriptorOffset = std::uint32_t(d1);
    e1.dataOffset = std::uint32_t(d1 + 11);
    e1.dataEnd = std::uint32_t(gif.size() - 1);
    e1.width = 2;
    e1.height = 1;
    e1.minCodeSize = 2;
    e1.transparentIndex = 0;
    all.push_back({"local table, then no table at all", gif, {e0, e1}});
  }
  {
    // giflib takes code sizes up to 8; a frame it refuses keeps none.
    test::GifBuilder b(2, 1);
    b.globalPalette(kFour);
    for (int codeSize : {1, 8, 9}) {
      test::BuiltFrame f = test::frameFromRows(0, 0, {"00"});
      f.minCodeSize = codeSize;
      f.rawData = Bytes{0x55};
      b.frame(f);
    }
    const Bytes gif = b.build();
    const std::vector<std::size_t> d = b.descriptorOffsets();
    GifFrameRecord e0 = globalFrame(d[0], d[1], 2);
    e0.minCodeSize = 1;
    GifFrameRecord e1 = globalFrame(d[1], d[2], 2);
    e1.minCodeSize = 8;
    GifFrameRecord e2 = globalFrame(d[2], gif.size() - 1, 2);
    e2.minCodeSize = 0;
    all.push_back({"odd code sizes", gif, {e0, e1, e2}});
  }
  {
    // A cut table is no table, and the frame has no data.
    test::BuiltFrame local = test::frameFromRows(0, 0, {"00"});
    local.localPalette = kFour;
    test::GifBuilder b(2, 1);
    b.globalPalette(kFour).frame(test::frameFromRows(0, 0, {"01"})).frame(local);
    const std::size_t d1 = b.descriptorOffsets()[1];
    GifFrameRecord e1;
    e1.descriptorOffset = std::uint32_t(d1);
    e1.paletteOffset = std::uint32_t(d1 + 10);
    e1.dataOffset = e1.dataEnd = std::uint32_t(d1 + 15);
    e1.width = 2;
    e1.height = 1;
    e1.localPalette = true;
    e1.dataCut = true;
    all.push_back({"cut in the local table",
                   cut(b.build(), d1 + 15),
                   {globalFrame(b.descriptorOffsets()[0], d1, 2), e1}});
  }
  {
    // Any code size a hostile file holds stays as it is when the file ends right after it.
    test::BuiltFrame f = test::frameFromRows(0, 0, {"00"});
    f.minCodeSize = 200;
    f.rawData = Bytes{0x55};
    test::GifBuilder b(2, 1);
    b.globalPalette(kFour).frame(f);
    const std::size_t d0 = b.descriptorOffsets()[0];
    GifFrameRecord e = globalFrame(d0, d0 + 11, 2);
    e.minCodeSize = 200;
    e.dataCut = true;
    all.push_back({"cut after the code size", cut(b.build(), d0 + 11), {e}});
  }
  {
    // Cut inside the second of two data sub-blocks: the cut frame alone knows that block.
    test::BuiltFrame f = test::frameFromRows(0, 0, {"00"});
    f.rawData = Bytes(400, 0x55);
    test::GifBuilder b(2, 1);
    b.globalPalette(kFour).frame(test::frameFromRows(0, 0, {"01"})).frame(f);
    const std::size_t d1 = b.descriptorOffsets()[1];
    const std::size_t secondBlock = d1 + 11 + 256;
    GifFrameRecord e1 = globalFrame(d1, secondBlock + 51, 2);
    e1.lastBlock = std::uint32_t(secondBlock);
    e1.dataCut = true;
    all.push_back({"cut in the data",
                   cut(b.build(), secondBlock + 51),
                   {globalFrame(b.descriptorOffsets()[0], d1, 2), e1}});
  }
  all.push_back({"a screen without an image", test::GifBuilder(3, 3).build(), {GifFrameRecord()}});
  return all;
}

TEST(PackedFrameRecord, EveryFieldReadsBackAsTheFileHoldsIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<const GifFile> file;
    ASSERT_TRUE(GifFile::parse(c.gif, file));
    ASSERT_EQ(file->frameCount(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(fieldsOf(file->frame(i)), fieldsOf(c.expected[i])) << "frame " << i;
  }
}

}  // namespace
}  // namespace tindrel
