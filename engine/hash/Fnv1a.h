#pragma once

#include <cstdint>
#include <string>

namespace tindrel {

// The 64-bit FNV-1a hash of `bytes`, as published: shards of a batch and the hidden folder of a
// re-split are named by it, so it must never change between versions or machines.
inline std::uint64_t fnv1a64(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace tindrel
