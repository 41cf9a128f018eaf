#pragma once

#include <QImage>

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

// Thumbnails by frame number within a budget of bytes: adding one past the budget drops the
// ones used longest ago, so a strip of any length holds a bounded amount of memory.
class ThumbnailCache {
 public:
  explicit ThumbnailCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

  // The thumbnail of `frame` (marked as just used), or nullptr.
  const QImage* find(std::size_t frame);
  bool contains(std::size_t frame) const { return where_.count(frame) != 0; }
  // Keeps `thumbnail` for `frame`, dropping the least recently used ones to stay in budget.
  void insert(std::size_t frame, QImage thumbnail);
  void clear();
  // A new budget; drops what no longer fits.
  void setBudget(std::size_t budgetBytes);

  std::size_t bytes() const { return bytes_; }
  std::size_t budget() const { return budget_; }
  std::size_t size() const { return where_.size(); }

  static std::size_t bytesOf(const QImage& image) { return std::size_t(image.sizeInBytes()); }

 private:
  void shrinkTo(std::size_t limit);

  using Entry = std::pair<std::size_t, QImage>;
  std::list<Entry> used_;  // most recently used first
  std::unordered_map<std::size_t, std::list<Entry>::iterator> where_;
  std::size_t budget_;
  std::size_t bytes_ = 0;
};
