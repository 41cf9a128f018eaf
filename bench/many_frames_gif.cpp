// Writes a GIF of many small frames, for the linear-time and flat-memory measurements.
//
//   bench_many_frames_gif OUT.gif FRAMES WIDTH HEIGHT
//
// Frame 0 paints the whole canvas; every later frame paints a square of a quarter of the
// canvas's side at a moving place, with a transparent hole in it, over what is there (no
// disposal): no frame stands alone, so any frame's canvas needs the ones before it.
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool put(GifFileType* gif, int left, int top, int w, int h, unsigned seed) {
  // Transparent index 0, no disposal.
  GifByteType control[4] = {0x05, 0, 0, 0};
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR ||
      EGifPutImageDesc(gif, left, top, w, h, false, nullptr) == GIF_ERROR)
    return false;
  std::vector<GifPixelType> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool hole = x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3;
      row[std::size_t(x)] = hole ? 0 : GifPixelType(1 + (x * 7 + y * 3 + seed) % 255);
    }
    if (EGifPutLine(gif, row.data(), w) == GIF_ERROR)
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUT.gif FRAMES WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const long frames = std::atol(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  if (frames < 1 || width < 1 || height < 1 || width > 65535 || height > 65535)
    return 2;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(argv[1], false, &error);
  if (!gif)
    return 1;
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {GifByteType(i), GifByteType(255 - i), GifByteType(i * 37)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifSetGifVersion(gif, true);
  bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_ERROR;
  GifFreeMapObject(map);
  const int side = width / 4 > 0 && height / 4 > 0 ? std::min(width, height) / 4 : 1;
  for (long f = 0; ok && f < frames; ++f) {
    if (f == 0) {
      ok = put(gif, 0, 0, width, height, 0);
      continue;
    }
    const int left = int((f * 5) % (width - side + 1));
    const int top = int((f * 3) % (height - side + 1));
    ok = put(gif, left, top, side, side, unsigned(f));
  }
  if (EGifCloseFile(gif, &error) == GIF_ERROR)
    ok = false;
  return ok ? 0 : 1;
}
