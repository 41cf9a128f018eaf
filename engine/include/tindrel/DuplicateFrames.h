#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tindrel/FrameOrder.h"
#include "tindrel/FramePlan.h"
#include "tindrel/ImageFile.h"
#include "tindrel/PixelHash.h"

namespace tindrel {

// Which frames of a split hold a picture of their own, found before any is written. Per position
// of the picked frames (ascending): the frame whose file holds its picture (itself, or an earlier
// picked frame with the same RGBA bytes), its pixel hash and its changed-pixel count (as
// frames.json lists them), so the record of every frame is known without composing again.
struct DuplicateFrames {
  std::vector<std::size_t> keeper;
  std::vector<PixelHash> hashes;
  std::vector<std::optional<std::uint64_t>> changed;  // by frame index, as FrameNeighbour sets it
  std::size_t merged = 0;                             // frames whose keeper is another frame

  // The frames written, ascending: those that keep their own picture.
  FrameOrder kept(const FrameOrder& picked) const;
};

// Walks `picked` (ascending) once forward. Merge compares a frame with the frame picked just before
// it, Once with every earlier distinct picture: a hash finds the candidates, and a candidate's
// pixels, composed again on a second cursor, decide byte for byte.
DuplicateFrames findDuplicateFrames(const ImageFile& file,
                                    const FrameOrder& picked,
                                    Duplicates mode);

}  // namespace tindrel
