/*
 * Finds which picked frames repeat an earlier picture, and which frame keeps that picture.
 * findDuplicateFrames walks the picks once, compares pixels only where hashes match, and stores
 * keeper and hash at the pick's position. kept() reads keeper by the same positions, so it must be
 * given the list the search was given.
 */
#include "tindrel/DuplicateFrames.h"

#include <algorithm>
#include <unordered_map>

#include "engine/compose/FrameNeighbour.h"
#include "engine/hash/FrameHashMemo.h"
#include "tindrel/FrameImage.h"

namespace tindrel {
namespace {

bool samePixels(const RgbaImage& a, const RgbaImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace

FrameOrder DuplicateFrames::kept(const FrameOrder& picked) const {
  FrameOrder frames;
  for (std::size_t p = 0; p < picked.size(); ++p)
    if (keeper[p] == picked[p])
      frames.append(picked[p]);
  return frames;
}

DuplicateFrames findDuplicateFrames(const ImageFile& file,
                                    const FrameOrder& picked,
                                    Duplicates mode) {
  DuplicateFrames found;
  FrameImage cursor(file, 0);
  FrameImage candidates(file);  // goes back to earlier pictures: keeps its canvases
  FrameHashMemo memo;
  FrameNeighbour neighbour;
  // Once: the distinct pictures so far by hash (equal hashes of different pictures each kept).
  std::unordered_multimap<std::uint64_t, std::size_t> byHash;
  found.keeper.reserve(picked.size());
  found.hashes.reserve(picked.size());
  for (std::size_t p = 0; p < picked.size(); ++p) {
    const std::size_t frame = picked[p];
    cursor.selectActiveFrame(frame);
    const IndexedImage* indexed = cursor.activeFrameIndexed();
    const PixelHash hash = indexed ? memo.hash(*indexed) : pixelHashOf(cursor.activeFrame());
    neighbour.next(frame, cursor, &found.changed);
    const auto equalTo = [&](std::size_t other) {
      candidates.selectActiveFrame(other);
      return samePixels(candidates.activeFrame(), cursor.activeFrame());
    };
    std::size_t keeper = frame;
    // Merge looks just one pick back. Pixels are compared with that pick's keeper, so in a run 4,
    // 5, 6 of one picture all get keeper 4, while pictures A, B, A merge nothing.
    if (mode == Duplicates::Merge && p > 0 && found.hashes[p - 1] == hash &&
        equalTo(found.keeper[p - 1])) {
      keeper = found.keeper[p - 1];
    } else if (mode == Duplicates::Once) {
      // The map is keyed by one part of the hash, so the full hash and then the pixels are
      // compared. it->second is a position in picked, not a frame number.
      const auto range = byHash.equal_range(hash.low);
      for (auto it = range.first; it != range.second; ++it) {
        if (found.hashes[it->second] == hash && equalTo(picked[it->second])) {
          keeper = picked[it->second];
          break;
        }
      }
      // Only a new picture enters the map, so repeats do not lengthen later searches.
      if (keeper == frame)
        byHash.emplace(hash.low, p);
    }
    found.keeper.push_back(keeper);
    found.hashes.push_back(hash);
    if (keeper != frame)
      ++found.merged;
  }
  return found;
}

}  // namespace tindrel
