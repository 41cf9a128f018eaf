/*
 * Paints a two-by-two tile the first time a square size is asked for and keeps it as a brush for
 * later calls.
 */
#include "frames/Checkerboard.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <map>

const QBrush& checkerboard(int square) {
  static std::map<int, QBrush> brushes;  // window thread only
  auto [kept, made] = brushes.try_emplace(square);
  if (made) {
    QPixmap tile(2 * square, 2 * square);
    tile.fill(QColor(0xFF, 0xFF, 0xFF));
    QPainter painter(&tile);
    const QColor dark(0xCC, 0xCC, 0xCC);
    painter.fillRect(square, 0, square, square, dark);
    painter.fillRect(0, square, square, square, dark);
    kept->second = QBrush(tile);
  }
  // The reference stays good as more sizes are added: map nodes do not move.
  return kept->second;
}
