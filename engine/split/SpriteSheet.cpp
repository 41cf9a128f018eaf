/*
 * Lays animation frames out in a uniform grid and produces PNG pages, each with a JSON atlas
 * naming where its frames lie. writeSheetFiles turns the written frames into cells and passes them
 * to buildSpriteSheet, which measures them, gets the grid from planSheetGrid and drives
 * PageBuilder through the pages. Each finished page goes to a callback before the next is started,
 * so one page's pixels are held at a time. Cell numbers run through the whole sheet, not per page,
 * and the play order and page lookups rely on that.
 */
#include "tindrel/SpriteSheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/io/AtomicFile.h"
#include "engine/json/Json.h"
#include "engine/png/PngWriter.h"
#include "engine/record/SplitDescription.h"
#include "tindrel/FrameImage.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

struct Box {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The smallest box holding every pixel with alpha above 0; a blank frame keeps one pixel.
Box paintedBox(const RgbaImage& image) {
  // Left and top start at their largest and right and bottom at zero, so the first painted pixel
  // sets all four. Right and bottom are exclusive: painted columns 3 to 5 give left 3, right 6 and
  // width 3.
  std::uint32_t left = image.width, top = image.height, right = 0, bottom = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.row(y);
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (row[4 * x + 3] == 0)
        continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  // Any painted pixel makes right at least 1, so zero means a blank frame. Without this return the
  // unsigned subtraction below would wrap.
  if (right == 0)
    return {0, 0, 1, 1};
  return {left, top, right - left, bottom - top};
}

std::string size(std::uint32_t width, std::uint32_t height) {
  return "{\"w\": " + std::to_string(width) + ", \"h\": " + std::to_string(height) + "}";
}

std::string rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  return "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
         ", \"w\": " + std::to_string(width) + ", \"h\": " + std::to_string(height) + "}";
}

// A lone page is "sheet.png"; three pages run from "sheet-0.png" to "sheet-2.png". isSheetFileName
// has to keep recognising whatever this produces.
std::string pageName(std::size_t number, std::size_t count, const char* extension) {
  return count == 1 ? std::string("sheet") + extension
                    : "sheet-" + std::to_string(number) + extension;
}

// Builds pages one after another: start, then add for each frame of the page in cell order, then
// finish. The grid and options are held by reference and must outlive the builder.
class PageBuilder {
 public:
  PageBuilder(const SheetGrid& grid,
              const SheetOptions& options,
              std::uint32_t canvasWidth,
              std::uint32_t canvasHeight,
              std::string animationName)
      : grid_(grid),
        options_(options),
        canvasWidth_(canvasWidth),
        canvasHeight_(canvasHeight),
        animationName_(std::move(animationName)) {}

  void start(std::size_t number, std::size_t firstFrame, std::size_t framesOnPage) {
    page_ = SheetPage{};
    page_.number = number;
    page_.firstFrame = firstFrame;
    page_.frameCount = framesOnPage;
    page_.count = grid_.pages;
    page_.imageName = pageName(number, grid_.pages, ".png");
    page_.atlasName = pageName(number, grid_.pages, ".json");
    // A page with fewer frames than columns is narrowed to them, and rows round up: 5 frames in 4
    // columns take 2 rows. The page needs at least one frame, or the unsigned "minus one" below
    // wraps.
    const std::uint32_t columns = std::uint32_t(std::min<std::size_t>(grid_.columns, framesOnPage));
    const std::uint32_t rows = std::uint32_t((framesOnPage + grid_.columns - 1) / grid_.columns);
    // Padding lies only between cells, not around the edge: 3 columns of 10 pixels with padding 2
    // make 34.
    page_.image.width = columns * grid_.cellWidth + (columns - 1) * options_.padding;
    page_.image.height = rows * grid_.cellHeight + (rows - 1) * options_.padding;
    // Zero is transparent, so padding, unused cells and the part of a cell its box does not cover
    // stay blank.
    page_.image.pixels.assign(std::size_t(page_.image.width) * page_.image.height * 4, 0);
    entries_.clear();
    slot_ = 0;
  }

  void add(const SheetFrame& frame, const RgbaImage& picture, const Box& box) {
    // Cells fill left to right, then down: slot 5 in a 4-column grid is column 1, row 1.
    const std::uint32_t column = std::uint32_t(slot_ % grid_.columns);
    const std::uint32_t row = std::uint32_t(slot_ / grid_.columns);
    const std::uint32_t x = column * (grid_.cellWidth + options_.padding);
    const std::uint32_t y = row * (grid_.cellHeight + options_.padding);
    // Rows are copied singly because page and picture have different widths. The box must fit the
    // cell, which buildSpriteSheet ensures by sizing cells to the largest box.
    for (std::uint32_t r = 0; r < box.height; ++r)
      std::memcpy(page_.image.row(y + r) + 4 * std::size_t(x),
                  picture.row(box.y + r) + 4 * std::size_t(box.x), 4 * std::size_t(box.width));
    // Comparing sizes is enough: a box as large as the canvas can only start at its corner.
    const bool trimmed = box.width != canvasWidth_ || box.height != canvasHeight_;
    entries_ += std::string(entries_.empty() ? "\n" : ",\n") + "    " + jsonQuoted(frame.name) +
                ": {\"frame\": " + rect(x, y, box.width, box.height) +
                ", \"rotated\": false, \"trimmed\": " + (trimmed ? "true" : "false") +
                ", \"spriteSourceSize\": " + rect(box.x, box.y, box.width, box.height) +
                ", \"sourceSize\": " + size(canvasWidth_, canvasHeight_) +
                ", \"duration\": " + std::to_string(frame.durationMs) + "}";
    ++slot_;
  }

  // Writes the atlas, listing in the animation only cells that lie on this page. With cells 4 to 7
  // here, a play order of 3, 4, 4, 9 names cell 4 twice and nothing else. The returned page is the
  // builder's own and is overwritten by the next start.
  SheetPage& finish(const std::vector<SheetFrame>& frames,
                    const std::vector<std::size_t>& playOrder) {
    std::string names;
    const auto name = [&](std::size_t cell) {
      if (cell >= page_.firstFrame && cell < page_.firstFrame + page_.frameCount)
        names += (names.empty() ? "" : ", ") + jsonQuoted(frames[cell].name);
    };
    if (playOrder.empty()) {
      for (std::size_t cell = page_.firstFrame; cell < page_.firstFrame + page_.frameCount; ++cell)
        name(cell);
    } else {
      for (const std::size_t cell : playOrder)
        name(cell);
    }
    std::string related;
    // Only the first page points to the others, so a reader that opens it can find the whole set;
    // with three pages it lists "sheet-1.json" and "sheet-2.json".
    if (page_.number == 0 && grid_.pages > 1) {
      for (std::size_t n = 1; n < grid_.pages; ++n)
        related += (n > 1 ? ", " : "") + jsonQuoted(pageName(n, grid_.pages, ".json"));
      related = ",\n    \"related_multi_packs\": [" + related + "]";
    }
    page_.atlas =
        "{\n  \"frames\": {" + entries_ + "\n  },\n  \"animations\": {" +
        jsonQuoted(animationName_) + ": [" + names +
        "]},\n  \"meta\": {\"app\": " + jsonQuoted("tindrel") +
        ", \"version\": " + jsonQuoted(TINDREL_VERSION) +
        ", \"image\": " + jsonQuoted(page_.imageName) +
        ", \"format\": \"RGBA8888\", \"size\": " + size(page_.image.width, page_.image.height) +
        ", \"scale\": \"1\"" + related + "}\n}\n";
    return page_;
  }

 private:
  const SheetGrid& grid_;
  const SheetOptions& options_;
  std::uint32_t canvasWidth_;
  std::uint32_t canvasHeight_;
  std::string animationName_;
  SheetPage page_;
  std::string entries_;
  std::size_t slot_ = 0;
};

}  // namespace

// Tells whether a name has the form pageName gives. Any run of digits passes, so "sheet-007.png"
// does too, while "sheet-.png" fails for want of a digit and "sheet.txt" because its stem stays
// empty.
bool isSheetFileName(const std::string& name) {
  std::string stem;
  for (const char* extension : {".png", ".json"}) {
    const std::size_t length = std::strlen(extension);
    if (name.size() > length && name.compare(name.size() - length, length, extension) == 0)
      stem = name.substr(0, name.size() - length);
  }
  if (stem == "sheet")
    return true;
  if (stem.size() <= 6 || stem.compare(0, 6, "sheet-") != 0)
    return false;
  return std::all_of(stem.begin() + 6, stem.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Fills the grid only on success; when a cell exceeds the side limit it is left untouched. Cell
// sides must be at least 1.
Result planSheetGrid(std::uint32_t cellWidth,
                     std::uint32_t cellHeight,
                     std::size_t frameCount,
                     const SheetOptions& options,
                     SheetGrid* grid) {
  const std::uint64_t side = options.maxSide;
  if (cellWidth > side || cellHeight > side)
    return Result::failure(ErrorKind::TooLarge, "a frame of " + std::to_string(cellWidth) + "x" +
                                                    std::to_string(cellHeight) +
                                                    " does not fit a sheet of at most " +
                                                    std::to_string(side) + " pixels a side");
  // The last cell needs no padding after it, hence the padding added to the side. With side 100,
  // cell 30 and padding 5, 105 / 35 gives 3 columns, which take exactly 100 pixels.
  const std::uint64_t fitColumns = (side + options.padding) / (cellWidth + options.padding);
  const std::uint64_t fitRows = (side + options.padding) / (cellHeight + options.padding);
  std::uint64_t columns = options.columns;
  if (columns == 0) {
    // Near square in pixels: as many columns as make the width about the height.
    const double area = double(frameCount) * cellWidth * cellHeight;
    // Ten frames of 100x50 have an area of 50000, whose root of about 224 divided by 100 rounds up
    // to 3 columns; 4 rows then make 300x200. Padding is left out of the estimate.
    columns = std::uint64_t(std::ceil(std::sqrt(area) / cellWidth));
  }
  // A requested column count is lowered without an error when it exceeds what fits or the number
  // of frames.
  columns = std::max<std::uint64_t>(
      1, std::min<std::uint64_t>({columns, fitColumns, std::max<std::size_t>(frameCount, 1)}));
  const std::uint64_t rows = (frameCount + columns - 1) / columns;
  grid->cellWidth = cellWidth;
  grid->cellHeight = cellHeight;
  grid->columns = std::uint32_t(columns);
  // Rows beyond the side limit move to further pages: 10 frames in 3 columns with room for 2 rows
  // give 6 a page and so 2 pages.
  grid->rowsPerPage = std::uint32_t(std::max<std::uint64_t>(1, std::min(rows, fitRows)));
  const std::uint64_t perPage = columns * grid->rowsPerPage;
  grid->pages = std::max<std::size_t>(1, std::size_t((frameCount + perPage - 1) / perPage));
  return Result::success();
}

Result buildSpriteSheet(const ImageFile& file,
                        const std::vector<SheetFrame>& frames,
                        const std::vector<std::size_t>& playOrder,
                        const SheetOptions& options,
                        const std::string& animationName,
                        const std::function<Result(SheetPage&)>& onPage) {
  if (frames.empty())
    return Result::success();
  FrameImage cursor(file, 0);
  const std::uint32_t canvasWidth = cursor.width();
  const std::uint32_t canvasHeight = cursor.height();
  std::vector<Box> boxes(frames.size(), Box{0, 0, canvasWidth, canvasHeight});
  std::uint32_t cellWidth = canvasWidth, cellHeight = canvasHeight;
  // Trimming needs a full pass over the frames before the grid can be planned. The cell takes the
  // largest width and the largest height, possibly from different frames: boxes of 10x40 and 30x20
  // give a 30x40 cell.
  if (options.trim) {
    cellWidth = cellHeight = 1;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      cursor.selectActiveFrame(frames[k].frameIndex);
      boxes[k] = paintedBox(cursor.activeFrame());
      cellWidth = std::max(cellWidth, boxes[k].width);
      cellHeight = std::max(cellHeight, boxes[k].height);
    }
  }
  SheetGrid grid;
  if (const Result planned = planSheetGrid(cellWidth, cellHeight, frames.size(), options, &grid);
      !planned)
    return planned;
  const std::size_t perPage = std::size_t(grid.columns) * grid.rowsPerPage;
  PageBuilder builder(grid, options, canvasWidth, canvasHeight, animationName);
  // Only the boxes are kept from the measuring pass, so the pictures are fetched again here.
  FrameImage walk(file, 0);
  for (std::size_t page = 0; page < grid.pages; ++page) {
    const std::size_t first = page * perPage;
    const std::size_t count = std::min(perPage, frames.size() - first);
    builder.start(page, first, count);
    for (std::size_t k = first; k < first + count; ++k) {
      walk.selectActiveFrame(frames[k].frameIndex);
      builder.add(frames[k], walk.activeFrame(), boxes[k]);
    }
    // A failed callback ends the build; pages handed over earlier are not undone.
    if (const Result handed = onPage(builder.finish(frames, playOrder)); !handed)
      return handed;
  }
  return Result::success();
}

// The sheet of the frames that keep a picture of their own, each shown as long as the run of
// frames it stands for plays.
Result writeSheetFiles(const ImageFile& file,
                       const FramePlan& plan,
                       const FrameOrder& written,
                       const std::vector<std::size_t>* keepers,
                       const std::string& animationName,
                       const std::string& folder,
                       std::vector<std::string>* pageOf,
                       std::size_t* pages,
                       int folderFd) {
  std::vector<SheetFrame> cells;
  std::vector<std::size_t> cellOf(written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    // Without keepers each frame stands for itself; otherwise the entry at the same position names
    // the frame whose picture it shows.
    const std::size_t keeper = keepers ? (*keepers)[i] : written[i];
    const std::uint32_t played = frameOfSplit(file, written[i]).played();
    // Only neighbours merge: pictures A, A, B, A make three cells, the first lasting as long as
    // both its frames.
    const bool continuesRun =
        !cells.empty() && cells.back().frameIndex == keeper && plan.duplicates == Duplicates::Merge;
    if (continuesRun) {
      cells.back().durationMs += played;
    } else if (keeper == written[i] || plan.duplicates != Duplicates::Once) {
      cells.push_back({keeper, plan.names.nameOf(keeper), played});
    }
    cellOf[i] = cells.size() - 1;
    // A repeat under Once added no cell, so the last cell is the wrong one and its keeper's is
    // looked up. Pictures A, B, A give cells 0, 1, 0.
    if (plan.duplicates == Duplicates::Once && keeper != written[i])
      for (std::size_t c = 0; c < cells.size(); ++c)
        if (cells[c].frameIndex == keeper)
          cellOf[i] = c;
  }
  // Once: the source's order, a picture's cell each time it shows. Merge: each run once (its
  // cell's duration is the run's). Keep: every frame its own cell.
  std::vector<std::size_t> playOrder;
  // An empty order makes PageBuilder::finish list the page's cells as they lie.
  if (plan.duplicates == Duplicates::Once)
    playOrder = cellOf;
  std::vector<std::string> pageOfCell(cells.size());
  const Result built =
      buildSpriteSheet(file, cells, playOrder, plan.sheet, animationName, [&](SheetPage& page) {
        // Counted before saving, so a page that fails to save is included.
        ++*pages;
        for (std::size_t c = page.firstFrame; c < page.firstFrame + page.frameCount; ++c)
          pageOfCell[c] = page.imageName;
        const auto* atlas = reinterpret_cast<const std::uint8_t*>(page.atlas.data());
        // On either route the image is saved first, so a page whose image fails gets no atlas.
        if (folderFd >= 0) {
          if (Result saved = savePngIn(page.image, folderFd, page.imageName); !saved)
            return saved;
          return writeFileAtomicallyIn(folderFd, page.atlasName, atlas, page.atlas.size());
        }
        if (Result saved = savePng(page.image, OutputNamer::join(folder, page.imageName)); !saved)
          return saved;
        return writeFileAtomically(OutputNamer::join(folder, page.atlasName), atlas,
                                   page.atlas.size());
      });
  // One page name per written frame, in the same order; nothing is appended after a failure.
  if (built && plan.sheet.only)
    for (std::size_t i = 0; i < written.size(); ++i)
      pageOf->push_back(pageOfCell[cellOf[i]]);
  return built;
}

}  // namespace tindrel
