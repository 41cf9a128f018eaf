#pragma once

#include <optional>
#include <string>

#include "engine/record/FramesRecord.h"

namespace tindrel {

// The record in `text` (a frames.json's content), or nullopt and the reason in *why.
std::optional<FramesRecord> parseFramesRecord(const std::string& text, std::string* why = nullptr);
// Reads folder/frames.json back; nullopt when there is none or it is not a record of this
// format (then *why says what is wrong).
std::optional<FramesRecord> readFramesRecord(const std::string& folder, std::string* why = nullptr);

}  // namespace tindrel
