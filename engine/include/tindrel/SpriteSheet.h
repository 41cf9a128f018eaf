#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tindrel/FrameOrder.h"
#include "tindrel/FramePlan.h"
#include "tindrel/ImageFile.h"
#include "tindrel/Result.h"
#include "tindrel/RgbaImage.h"
#include "tindrel/SheetOptions.h"

namespace tindrel {

// One cell of a sheet: a frame under its name, shown for durationMs.
struct SheetFrame {
  std::size_t frameIndex = 0;
  std::string name;
  std::uint32_t durationMs = 0;
};

// A finished page: its picture, the atlas text, and the file names both go under.
struct SheetPage {
  std::size_t number = 0;      // 0-based
  std::size_t count = 0;       // pages in all
  std::size_t firstFrame = 0;  // position of its first frame in the sheet's list
  std::size_t frameCount = 0;
  std::string imageName;  // "sheet.png", or "sheet-<n>.png" when there are several
  std::string atlasName;
  RgbaImage image;
  std::string atlas;
};

// The grid: the cell every frame gets and how many fit on a page.
struct SheetGrid {
  std::uint32_t cellWidth = 0;
  std::uint32_t cellHeight = 0;
  std::uint32_t columns = 0;
  std::uint32_t rowsPerPage = 0;
  std::size_t pages = 0;
};

// Composes `frames` of `file` in order (a second walk first when trimming, for the boxes) and
// hands each page over as soon as it is full, so at most one page is held. The atlas's animation
// lists the cells in `playOrder` (positions in `frames`, a cell may repeat; empty: each once, in
// order), on each page those that page holds. Fails (before any page) when one cell does not fit
// within options.maxSide.
Result buildSpriteSheet(const ImageFile& file,
                        const std::vector<SheetFrame>& frames,
                        const std::vector<std::size_t>& playOrder,
                        const SheetOptions& options,
                        const std::string& animationName,
                        const std::function<Result(SheetPage&)>& onPage);

// The sheet of a split or export of `written` (ascending) under the plan's names into `folder`:
// with `keepers` (DuplicateFrames::keeper), a frame whose picture is another's is no cell of its
// own (merge: its delay adds to the run's cell; once: the animation names its picture's cell
// again, so it plays the source's order). With plan.sheet.only, *pageOf gets the page of each
// written frame's picture. *pages counts the pages written. With `folderFd` (a split's opened
// folder) the files go into it, wherever it has moved and never through a link.
Result writeSheetFiles(const ImageFile& file,
                       const FramePlan& plan,
                       const FrameOrder& written,
                       const std::vector<std::size_t>* keepers,
                       const std::string& animationName,
                       const std::string& folder,
                       std::vector<std::string>* pageOf,
                       std::size_t* pages,
                       int folderFd = -1);

// A name a sheet's page or atlas is written under: sheet.png, sheet.json, sheet-<n>.png, ….
bool isSheetFileName(const std::string& name);

// The layout alone, for the given cell: what buildSpriteSheet uses.
Result planSheetGrid(std::uint32_t cellWidth,
                     std::uint32_t cellHeight,
                     std::size_t frameCount,
                     const SheetOptions& options,
                     SheetGrid* grid);

}  // namespace tindrel
