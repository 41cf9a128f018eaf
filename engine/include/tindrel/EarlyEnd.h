#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tindrel {

// Where a file cut short ends: it stops inside a frame or a block before its trailer, not merely
// without the trailer after whole frames.
struct EarlyEnd {
  std::uint64_t atByte = 0;  // the file's size: its last byte is atByte - 1
  std::size_t inFrame = 0;   // the frame it ends in; the frame count when it ends between frames
  bool frameCut = false;     // that frame's data is cut (its later pixels are not in the file)
  // What stops an APNG, WebP or AVIF there (a cut, damaged data), when the reader says; not
  // recorded in frames.json, so not compared.
  std::string why;

  bool operator==(const EarlyEnd& other) const {
    return atByte == other.atByte && inFrame == other.inFrame && frameCut == other.frameCut;
  }
};

}  // namespace tindrel
