#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/EarlyEnd.h"
#include "tindrel/Result.h"

namespace tindrel {

class AnimFile;
class FrameImage;
class GifFile;
class ImageFile;

// One frame as the record lists it: its PNG in the folder and what the file says about it.
struct FramesRecordFrame {
  std::string file;           // a plain file name in the folder, e.g. "0.png"
  std::uint32_t delayMs = 0;  // the file's hundredths of a second × 10, as browsers time it
  std::uint8_t disposal = 0;  // 0..7 as in the file
  std::int32_t left = 0;      // the frame's rectangle in the file
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t index = 0;     // 0-based in the GIF; a split of chosen frames lists only those
  std::string rgbaXxh128{};  // PixelHash::hex() of the frame's RGBA pixels; empty: not listed
  // Pixels that differ from frame index - 1 (changedPixelCount; 0 for frame 0); none: not
  // listed (that frame was not written beside it).
  std::optional<std::uint64_t> changedPixels{};

  bool operator==(const FramesRecordFrame& other) const;
};

// frames.json, the last file a split writes into its folder, and only when every frame was
// written: a folder holding it is complete, and it names the GIF the frames came from.
// docs/frames-json.md describes the file field by field.
struct FramesRecord {
  static constexpr const char* kFormat = "tindrel-frames/1";
  static constexpr const char* kFileName = "frames.json";

  std::string sourceName;  // the source's file name, without its folder
  // What the source's bytes are: "gif", "apng" (a PNG with an animation chunk), "png" (a still
  // PNG), "webp". A record without it is from a GIF.
  std::string sourceFormat = "gif";
  std::uint64_t sourceBytes = 0;
  std::string sourceSha256;  // 64 lowercase hex digits
  std::uint32_t width = 0;   // the canvas every PNG has
  std::uint32_t height = 0;
  std::optional<std::uint32_t> loopCount;  // 0 = forever; none = the file does not say (once)
  std::optional<EarlyEnd>
      sourceEndsEarly;  // the GIF is cut short: its frames are as far as it goes
  std::vector<FramesRecordFrame> frames;

  // The same bytes: the size and the SHA-256 agree (the name may differ).
  bool sameSourceAs(const FramesRecord& other) const;
  bool operator==(const FramesRecord& other) const;
};

// The record of splitting `file` (opened from a file called `sourceName`) into 0.png, 1.png, …;
// from a GifFile without the frames' pixel hashes, from a FrameImage with them.
FramesRecord describeSplit(const GifFile& file, const std::string& sourceName);
FramesRecord describeSplit(const FrameImage& image, const std::string& sourceName);
// Sets each listed frame's rgbaXxh128, and its changedPixels when the frame before it is listed
// just before it (or it is frame 0), composing the frames of `file` in order.
void addPixelHashes(const ImageFile& file, FramesRecord* record);
// The same without its frames: what names the source. The SHA-256 is empty when the file could
// not be read whole (file.source() says why).
FramesRecord describeSource(const GifFile& file, const std::string& sourceName);
// The same for a PNG or WebP: its bytes are held whole, so the SHA-256 is always there.
FramesRecord describeSource(const AnimFile& file, const std::string& sourceName);
// Frame `index` of describeSplit()'s list. A PNG's or WebP's disposal is given in the GIF's
// numbers (1 none, 2 background, 3 previous).
FramesRecordFrame frameOfSplit(const GifFile& file, std::size_t index);
FramesRecordFrame frameOfSplit(const AnimFile& file, std::size_t index);
// The same for whichever the handle holds (it must hold one).
FramesRecord describeSource(const ImageFile& file, const std::string& sourceName);
FramesRecordFrame frameOfSplit(const ImageFile& file, std::size_t index);

// Frames listed without being held: `count` of them, frameAt(i) the i-th.
struct FramesRecordList {
  std::size_t count = 0;
  std::function<FramesRecordFrame(std::size_t)> frameAt;
};

// Writes folder/frames.json atomically (a reader sees the whole record or none), a piece at a
// time: a record of a million frames is never held as text.
Result writeFramesRecord(const std::string& folder, const FramesRecord& record);
// The same with the frames from `frames` (head.frames is not looked at).
Result writeFramesRecord(const std::string& folder,
                         const FramesRecord& head,
                         const FramesRecordList& frames);

// One frame as frames.json lists it: a JSON object on one line.
std::string framesRecordFrameText(const FramesRecordFrame& frame);

// The record in `text` (a frames.json's content), or nullopt and the reason in *why.
std::optional<FramesRecord> parseFramesRecord(const std::string& text, std::string* why = nullptr);
// The record as frames.json holds it, on one line (for JSON lines output).
std::string framesRecordLine(const FramesRecord& record);
// The largest frames.json a split of a file with `frameCount` frames writes, with room to spare
// (a frame's line is a few hundred bytes, its file name at most 255 escaped ones): a record
// of a few hundred thousand frames passes 64 MiB, and a larger file is not one of ours.
std::uint64_t recordBytesFor(std::size_t frameCount);
// The same for a file of `sourceBytes` bytes: a frame takes at least 10 of them (a GIF's image
// descriptor alone does).
std::uint64_t recordBytesForSource(std::uint64_t sourceBytes);
// Reads folder/frames.json back; nullopt when there is none, it is larger than `maxBytes` or it
// is not a record of this format (then *why says what is wrong).
std::optional<FramesRecord> readFramesRecord(const std::string& folder,
                                             std::string* why = nullptr,
                                             std::uint64_t maxBytes = recordBytesFor(0));
// The same for frames.json in the opened `folder`, never through a link at that name.
std::optional<FramesRecord> readFramesRecordIn(int folder,
                                               std::uint64_t maxBytes,
                                               std::string* why = nullptr);
// Writes frames.json in the opened `folder` (see writeFramesRecord).
Result writeFramesRecordIn(int folder, const FramesRecord& head, const FramesRecordList& frames);

}  // namespace tindrel
