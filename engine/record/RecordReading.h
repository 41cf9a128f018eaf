#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/record/FramesRecord.h"

namespace tindrel {

// The record in `text` (a frames.json's content), or nullopt and the reason in *why.
std::optional<FramesRecord> parseFramesRecord(const std::string& text, std::string* why = nullptr);
// The largest frames.json a split of a file with `frameCount` frames writes, with room to spare
// (a frame's line is a few hundred bytes, its file name at most 255 escaped ones): a record
// of a few hundred thousand frames passes 64 MiB, and a larger file is not one of ours.
std::uint64_t recordBytesFor(std::size_t frameCount);
// The same for a file of `sourceBytes` bytes: a frame takes at least 10 of them (a GIF's image
// descriptor alone does).
std::uint64_t recordBytesForSource(std::uint64_t sourceBytes);
// Reads folder/frames.json back; nullopt when there is none, it is larger than `maxBytes` or it
// is not a record of this format (then *why says what is wrong).
std::optional<FramesRecord> readFramesRecord(const std::string& folder,
                                             std::string* why = nullptr,
                                             std::uint64_t maxBytes = recordBytesFor(0));
// The same for frames.json in the opened `folder`, never through a link at that name.
std::optional<FramesRecord> readFramesRecordIn(int folder,
                                               std::uint64_t maxBytes,
                                               std::string* why = nullptr);

}  // namespace tindrel
