#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/io/ScratchFile.h"
#include "tindrel/Result.h"

namespace tindrel {

// Encoded frames waiting for their turn to be written. Frames are known by their position in
// the writing order; they arrive roughly from the last position to the first (the walk composes
// forward, the files are written backward). Up to a byte budget they stay in memory, the
// positions written soonest first; the others wait in a scratch file in `scratchFolder`, so no
// frame is ever composed or encoded twice.
class HeldPngs {
 public:
  HeldPngs(std::size_t budgetBytes, std::string scratchFolder);
  // The scratch file goes into this opened folder instead (see ScratchFile::makeIn).
  void scratchIn(int folder) { scratch_.makeIn(folder); }

  void hold(std::size_t position, std::vector<std::uint8_t> png);
  bool holds(std::size_t position) const;
  // The file of `position`, which then leaves the store. Fails when it could not be set aside on
  // disk or read back from there.
  Result take(std::size_t position, std::vector<std::uint8_t>& png);

 private:
  struct Aside {
    std::uint64_t offset = 0;
    std::size_t size = 0;
    Result result;  // of setting it aside
  };
  void setAside(std::size_t position, const std::vector<std::uint8_t>& png);

  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::map<std::size_t, std::vector<std::uint8_t>> inMemory_;
  std::map<std::size_t, Aside> aside_;
  std::map<std::uint64_t, std::size_t> scratchUsed_;  // offset -> size, of the files aside
  ScratchFile scratch_;
};

}  // namespace tindrel
