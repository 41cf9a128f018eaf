#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tindrel/Result.h"

namespace tindrel {

// Far above any GIF worth splitting; keeps a stray disk image from filling memory.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t(2) << 30;

// Why opening or looking at a file failed, from its errno ("file not found", ...).
Result fileOpenFailure(int error);

// Reads a whole regular file (a SourceFile read at once). Failures say why: missing, a folder,
// not permitted, a loop of links, larger than `maxBytes` (TooLarge). A file that is not empty and
// does not start with `signature` is refused (NotAnImage, "wrong signature") after reading only its
// first bytes.
// The file `name` in the opened `folder`, at most `maxBytes` of it, never through a link at
// that name (a link there is not read).
Result readWholeFileIn(int folder,
                       const std::string& name,
                       std::uint64_t maxBytes,
                       std::string* out);

Result readWholeFile(const std::string& path,
                     std::vector<std::uint8_t>& out,
                     std::uint64_t maxBytes = kMaxFileBytes,
                     const std::string& signature = {});

}  // namespace tindrel
