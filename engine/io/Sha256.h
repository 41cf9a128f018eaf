#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tindrel {

// SHA-256 (FIPS 180-4), fed in pieces: a split record names its source by it.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void update(const std::uint8_t* data, std::size_t size);
  Digest finish();  // the object is spent afterwards

  static std::string hex(const Digest& digest);  // lowercase, 64 characters
  static std::string hexOf(const std::uint8_t* data, std::size_t size);

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t totalBytes_ = 0;
};

}  // namespace tindrel
