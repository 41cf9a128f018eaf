#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tindrel/EarlyEnd.h"
#include "tindrel/FrameEncoding.h"
#include "tindrel/FramePlan.h"
#include "tindrel/Result.h"
#include "tindrel/SheetOptions.h"

namespace tindrel {

// One frame as the record lists it: its PNG in the folder and what the file says about it.
struct FramesRecordFrame {
  std::string file;           // a plain file name in the folder, e.g. "0.png"
  std::uint32_t delayMs = 0;  // as the file gives it (a GIF's hundredths of a second × 10)
  std::uint8_t disposal = 0;  // 0..7 as in a GIF (other formats in its numbers)
  std::int32_t left = 0;      // the frame's rectangle in the file
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t index = 0;     // 0-based in the file; a split of chosen frames lists only those
  std::string rgbaXxh128{};  // PixelHash::hex() of the frame's RGBA pixels; empty: not listed
  // Pixels that differ from frame index - 1 (changedPixelCount; 0 for frame 0); none: not
  // listed (that frame was not written beside it).
  std::optional<std::uint64_t> changedPixels{};
  // The delay a browser plays (playedDelayMs); none: playedDelayMs(delayMs), as for every GIF,
  // APNG and WebP (an AVIF's exact duration may decide otherwise).
  std::optional<std::uint32_t> playedMs{};

  std::uint32_t played() const;
  bool operator==(const FramesRecordFrame& other) const;
};

// frames.json, the last file a split writes into its folder, and only when every frame was
// written: a folder holding it is complete, and it names the file the frames came from.
// docs/frames-json.md describes the file field by field.
struct FramesRecord {
  static constexpr const char* kFormat = "tindrel-frames/1";
  static constexpr const char* kFileName = "frames.json";

  std::string sourceName;  // the source's file name, without its folder
  // What the source's bytes are: "gif", "apng" (a PNG with an animation chunk), "png" (a still
  // PNG), "webp", "avif". A record without it is from a GIF.
  std::string sourceFormat = "gif";
  std::uint64_t sourceBytes = 0;
  std::string sourceSha256;  // 64 lowercase hex digits
  std::uint32_t width = 0;   // the canvas every PNG has
  std::uint32_t height = 0;
  std::optional<std::uint32_t> loopCount;  // 0 = forever; none = the file does not say (once)
  // The source is cut short or damaged: its frames are as far as it goes.
  std::optional<EarlyEnd> sourceEndsEarly;
  // The frames' file format when not PNG (frameFormat; for JPEG also jpegQuality and the
  // background transparency was flattened onto).
  std::optional<FrameEncoding> frameEncoding;
  // --duplicates when not keep ("duplicates").
  Duplicates duplicates = Duplicates::Keep;
  // The sprite sheet written beside or instead of the frames ("sheet"): its options as asked
  // (wanted is true), and the name template its atlas keys the frames by.
  struct Sheet {
    SheetOptions options;
    std::string frameNames;
    bool operator==(const Sheet& other) const;
  };
  std::optional<Sheet> sheet;
  std::vector<FramesRecordFrame> frames;

  // The same bytes: the size and the SHA-256 agree (the name may differ).
  bool sameSourceAs(const FramesRecord& other) const;
  bool operator==(const FramesRecord& other) const;
};

// Frames listed without being held: `count` of them, frameAt(i) the i-th. When frameAt reads
// what it gives from somewhere that can fail (a scratch file), `whole` says, once every frame was
// given, whether each was given whole; a record written from a frame that was not is taken back.
struct FramesRecordList {
  FramesRecordList(std::size_t frames,
                   std::function<FramesRecordFrame(std::size_t)> frame,
                   std::function<Result()> given = {})
      : count(frames), frameAt(std::move(frame)), whole(std::move(given)) {}

  std::size_t count = 0;
  std::function<FramesRecordFrame(std::size_t)> frameAt;
  std::function<Result()> whole;
};

}  // namespace tindrel
