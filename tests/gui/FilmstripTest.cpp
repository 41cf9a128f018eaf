// The filmstrip beside the preview: a thumbnail per frame on the frame list's own rows and
// selection, made off the window's thread for what is in view, within a budget of bytes.
#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <set>

#include "WindowFixture.h"
#include "support/PngRead.h"
#include "window/common/NativePath.h"
#include "window/frames/Filmstrip.h"

namespace tindrel::test {
namespace {

// Every pixel of `image` is `colour`.
bool allOf(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != colour)
        return false;
  return !image.isNull();
}

class FilmstripTest : public WindowTest {
 protected:
  // Thumbnails made as they are asked for, on this thread: every count is exact.
  explicit FilmstripTest(bool threaded = false) {
    if (!threaded)
      strip.makeOnCallingThread();
  }

  // Lets the strip ask for what is in view now (it asks once per pass of the event loop).
  static void settle() { QCoreApplication::sendPostedEvents(); }

  QModelIndex row(int frame) const { return strip.model()->index(frame, 0); }

  void clickThumbnail(int frame, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    strip.scrollTo(row(frame));
    QTest::mouseClick(strip.viewport(), Qt::LeftButton, modifiers,
                      strip.visualRect(row(frame)).center());
  }

  std::vector<int> stripSelection() const {
    std::vector<int> rows;
    for (int frame = 0; frame < strip.model()->rowCount(); ++frame)
      if (strip.selectionModel()->isRowSelected(frame, {}))
        rows.push_back(frame);
    return rows;
  }

  QColor previewCentre() { return preview().pixelColor(ui.Panel2->frameRect().center()); }

  Filmstrip& strip = *childNamed<Filmstrip>(form, "Filmstrip1");
};

TEST_F(FilmstripTest, AClickShowsThatFrameAndEitherListsSelectionIsTheOthers) {
  form.show();
  const std::vector<std::uint8_t> colours = {0, 1, 2, 3, 1};
  showGif(QStringLiteral("anim.gif"), solidFramesGif(6, 4, colours));
  settle();
  ASSERT_EQ(strip.model()->rowCount(), 5);
  EXPECT_EQ(frameItems().first(), QStringLiteral(" 1 ")) << "the frame list stays as it was";

  clickThumbnail(2);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 2u);
  EXPECT_EQ(previewCentre(), testColour(colours[2]));
  EXPECT_EQ(ui.ListBox1->currentRow(), 2);
  EXPECT_EQ(form.selectedFrameRows(), std::vector<int>{2});

  clickThumbnail(4, Qt::ControlModifier);
  EXPECT_EQ(previewCentre(), testColour(colours[4]));
  EXPECT_EQ(form.selectedFrameRows(), (std::vector<int>{2, 4}));

  // And the other way: the frame list's selection is the strip's.
  ui.ListBox1->clearSelection();
  ui.ListBox1->setCurrentRow(0);
  ui.ListBox1->item(3)->setSelected(true);
  EXPECT_EQ(stripSelection(), (std::vector<int>{0, 3}));
  EXPECT_EQ(strip.currentIndex().row(), 0);

  // "Save Selected Frames" saves what was picked in the strip.
  strip.clearSelection();
  clickThumbnail(1);
  clickThumbnail(3, Qt::ControlModifier);
  ASSERT_TRUE(ui.Button2->isEnabled());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
  dialogs.folderAnswers.push_back(dir.filePath(QStringLiteral("out")));
  ui.Button2->click();
  finishWork();
  const QDir out(dir.filePath(QStringLiteral("out")));
  ASSERT_EQ(out.entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral(" 2 .png"), QStringLiteral(" 4 .png")}));
  for (int frame : {1, 3}) {
    std::string error;
    const RgbaImage saved =
        readPngFile(nativePath(out.filePath(QStringLiteral(" %1 .png").arg(frame + 1))), &error);
    ASSERT_TRUE(error.empty()) << error;
    const Rgb& expected = kTestPalette.at(colours[std::size_t(frame)]);
    EXPECT_EQ(std::vector<std::uint8_t>(saved.pixels.begin(), saved.pixels.begin() + 3),
              std::vector<std::uint8_t>(expected.begin(), expected.end()));
  }
}

TEST_F(FilmstripTest, ThumbnailsAreTheComposedFramesFittedIntoTheirBoxWithNumberAndDelay) {
  form.show();
  // 4x2: frame 1 paints only its right half blue over frame 0's red, so its thumbnail is the
  // composed canvas, not the frame's own rectangle.
  GifBuilder gif(4, 2);
  gif.globalPalette(kTestPalette);
  BuiltFrame red;
  red.width = 4;
  red.height = 2;
  red.indices.assign(8, 0);
  red.control = true;
  red.delay = 4;
  gif.frame(std::move(red));
  BuiltFrame blueHalf;
  blueHalf.left = 2;
  blueHalf.width = 2;
  blueHalf.height = 2;
  blueHalf.indices.assign(4, 2);
  blueHalf.control = true;
  blueHalf.delay = 125;
  gif.frame(std::move(blueHalf));
  showGif(QStringLiteral("half.gif"), gif.build());
  settle();

  // The box keeps the canvas's 2:1 shape; a small canvas is enlarged pixel by pixel.
  ASSERT_EQ(Filmstrip::kThumbnailWidth, 80);
  ASSERT_EQ(strip.thumbnailBox(), QSize(80, 40));
  QImage expected(80, 40, QImage::Format_ARGB32_Premultiplied);
  expected.fill(testColour(0));
  for (int y = 0; y < 40; ++y)
    for (int x = 40; x < 80; ++x)
      expected.setPixelColor(x, y, testColour(2));
  const QImage* made = strip.thumbnail(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(*made, expected);
  ASSERT_NE(strip.thumbnail(0), nullptr);
  EXPECT_TRUE(allOf(*strip.thumbnail(0), testColour(0)));
  EXPECT_EQ(strip.caption(0), QStringLiteral("1 \u00b7 40 ms"));
  EXPECT_EQ(strip.caption(1), QStringLiteral("2 \u00b7 1250 ms"));

  // A large canvas is shrunk into the box, and the strip draws what it made.
  showGif(QStringLiteral("wide.gif"), solidFramesGif(300, 100, {3}));
  settle();
  ASSERT_EQ(strip.thumbnailBox(), QSize(80, 26));
  ASSERT_NE(strip.thumbnail(0), nullptr);
  EXPECT_EQ(strip.thumbnail(0)->size(), QSize(80, 26));
  EXPECT_TRUE(allOf(*strip.thumbnail(0), testColour(3)));
  const QRect cell = strip.visualRect(row(0));
  const QImage drawn = strip.viewport()->grab(cell).toImage();
  EXPECT_EQ(drawn.pixelColor(cell.width() / 2, Filmstrip::kThumbnailHeight / 2), testColour(3));
}

TEST_F(FilmstripTest, OnlyFramesNearTheViewAreMadeAndTheCacheKeepsItsBudget) {
  form.show();
  constexpr int kFrames = 300;
  std::vector<std::uint8_t> colours;
  for (int i = 0; i < kFrames; ++i)
    colours.push_back(std::uint8_t(i % 4));
  // Room for a little more than a screenful, so a walk along the strip has to drop some.
  const auto [first, last] = [&] {
    showGif(QStringLiteral("one.gif"), solidFramesGif(4, 3, {0}));
    settle();
    return *strip.visibleFrames();
  }();
  ASSERT_EQ(first, 0u);
  ASSERT_EQ(strip.thumbnailBox(), QSize(64, 48));
  const std::size_t thumbBytes = std::size_t(64) * 48 * 4;
  const std::size_t budget = (last + 8) * thumbBytes;
  strip.setBudget(budget);

  showGif(QStringLiteral("many.gif"), solidFramesGif(4, 3, colours));
  settle();
  const auto inView = *strip.visibleFrames();
  const std::size_t screen = inView.second - inView.first + 1;
  EXPECT_LE(strip.maker().madeCount(), 2 * screen) << "not every frame of the strip";
  for (std::size_t frame = inView.first; frame <= inView.second; ++frame)
    EXPECT_NE(strip.thumbnail(frame), nullptr) << frame;

  // A walk to the end and back: always within budget, always the frames in view shown.
  QScrollBar& bar = *strip.verticalScrollBar();
  ASSERT_GT(bar.pageStep(), 1);
  std::vector<int> stops;
  for (int at = 0; at <= bar.maximum(); at += bar.pageStep() / 2)
    stops.push_back(at);
  stops.push_back(bar.maximum());
  const std::vector<int> forth = stops;
  stops.insert(stops.end(), forth.rbegin(), forth.rend());
  for (int at : stops) {
    bar.setValue(at);
    settle();
    EXPECT_LE(strip.cache().bytes(), budget) << at;
    const auto shown = *strip.visibleFrames();
    for (std::size_t frame = shown.first; frame <= shown.second; ++frame) {
      const QImage* made = strip.thumbnail(frame);
      ASSERT_NE(made, nullptr) << frame << " at " << at;
      EXPECT_EQ(made->pixelColor(0, 0), testColour(colours[frame]));
    }
  }
  EXPECT_EQ(*strip.visibleFrames(), inView);
  EXPECT_GT(strip.maker().madeCount(), std::size_t(kFrames)) << "dropped ones made again";
}

TEST(ThumbnailCacheTest, DropsTheLeastRecentlyUsedAndCountsEachFrameOnce) {
  const QImage tile(4, 4, QImage::Format_ARGB32_Premultiplied);  // 64 bytes
  ThumbnailCache cache(3 * ThumbnailCache::bytesOf(tile));
  for (std::size_t frame : {0, 1, 2})
    cache.insert(frame, tile);
  cache.insert(1, tile);  // replaced, not added twice
  EXPECT_EQ(cache.bytes(), 3 * ThumbnailCache::bytesOf(tile));
  ASSERT_NE(cache.find(0), nullptr);  // used: now the newest
  cache.insert(3, tile);
  EXPECT_FALSE(cache.contains(2)) << "used longest ago";
  for (std::size_t frame : {0, 1, 3})
    EXPECT_TRUE(cache.contains(frame)) << frame;
  cache.insert(4, QImage(16, 16, QImage::Format_ARGB32_Premultiplied));  // over the whole budget
  EXPECT_FALSE(cache.contains(4));
  EXPECT_EQ(cache.size(), 3u) << "nothing pushed out for it";
  cache.setBudget(ThumbnailCache::bytesOf(tile));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(cache.contains(3));
}

// With the real thread: thumbnails arrive as they are made, and none of a GIF no longer shown.
class FilmstripThreaded : public FilmstripTest {
 protected:
  FilmstripThreaded() : FilmstripTest(true) {}
};

TEST_F(FilmstripThreaded, ANewGifReplacesTheStripAndNoThumbnailOfTheOldOneAppears) {
  form.show();
  std::vector<std::uint8_t> reds(200, 0);
  showGif(QStringLiteral("red.gif"), solidFramesGif(64, 48, reds));
  settle();                       // the old GIF's thumbnails are asked for
  strip.maker().waitUntilIdle();  // and made: posted to the window, not yet delivered
  const std::vector<std::uint8_t> colours = {1, 2, 3};
  showGif(QStringLiteral("other.gif"), solidFramesGif(30, 30, colours));
  ASSERT_EQ(strip.model()->rowCount(), 3);

  QSignalSpy ready(&strip, &Filmstrip::thumbnailReady);
  std::set<std::size_t> arrived;
  while (arrived.size() < colours.size()) {
    settle();
    for (const QList<QVariant>& signal : ready)
      arrived.insert(signal.at(0).value<std::size_t>());
    ready.clear();
    if (arrived.size() < colours.size()) {
      ASSERT_TRUE(ready.wait(60'000));
    }
    // Each one drawn is the new GIF's frame.
    for (std::size_t frame : arrived) {
      ASSERT_LT(frame, colours.size());
      const QImage* made = strip.thumbnail(frame);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->size(), strip.thumbnailBox());
      EXPECT_TRUE(allOf(*made, testColour(colours[frame]))) << frame;
    }
  }
  EXPECT_EQ(strip.cache().size(), colours.size());
}

}  // namespace
}  // namespace tindrel::test

namespace tindrel::test {
namespace {

// A transparent frame's thumbnail lies on the checkerboard, as the preview does: its see-through
// pixels show the light and dark squares, never the strip's own background.
TEST_F(FilmstripTest, TransparentThumbnailsLieOnTheCheckerboard) {
  form.show();
  GifBuilder gif(16, 16);
  gif.globalPalette(kTestPalette);
  BuiltFrame clear;
  clear.width = clear.height = 16;
  clear.indices.assign(256, 3);
  clear.control = true;
  clear.transparentIndex = 3;
  gif.frame(clear);
  showGif(QStringLiteral("clear.gif"), gif.build());
  settle();
  ASSERT_NE(strip.thumbnail(0), nullptr);
  const QImage drawn = strip.viewport()->grab().toImage();
  const QRect cell = strip.visualRect(row(0));
  std::set<QRgb> seen;
  for (int y = cell.top() + 8; y < cell.top() + 40; ++y)
    seen.insert(drawn.pixel(cell.center().x(), y) | 0xFF000000u);
  EXPECT_TRUE(seen.count(qRgb(0xFF, 0xFF, 0xFF)) && seen.count(qRgb(0xCC, 0xCC, 0xCC)))
      << "light and dark squares under the thumbnail";
}

}  // namespace
}  // namespace tindrel::test
