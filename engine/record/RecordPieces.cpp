/*
 * Produces the text of frames.json in pieces, so that a long list of frames need not be held in
 * memory at once. The head comes first and leaves the frames array open; later calls append frames
 * until a piece is full, and the last one closes the array and the object.
 */
#include "engine/record/RecordPieces.h"

#include <cstdint>

#include "engine/json/Json.h"

namespace tindrel {
namespace {

// `jsonValue` goes in as it is: text must already be quoted, while numbers, objects and true or
// false are passed bare.
std::string member(const char* name, const std::string& jsonValue) {
  return jsonQuoted(name) + ": " + jsonValue;
}

std::string member(const char* name, std::int64_t value) {
  return member(name, std::to_string(value));
}

// The std::string picks the overload that takes finished JSON, so the value appears without
// quotes.
std::string flag(const char* name, bool value) {
  return member(name, std::string(value ? "true" : "false"));
}

std::string sheetText(const FramesRecord::Sheet& sheet) {
  const SheetOptions& options = sheet.options;
  return "{" + flag("only", options.only) + ", " +
         member("columns", std::int64_t(options.columns)) + ", " +
         member("padding", std::int64_t(options.padding)) + ", " +
         member("max", std::int64_t(options.maxSide)) + ", " + flag("trim", options.trim) + ", " +
         member("frameNames", jsonQuoted(sheet.frameNames)) + "}";
}

}  // namespace

// One frame as an object without line breaks. The hash and changedPixels are left out when not
// listed, so a reader can tell "unknown" from 0. changedPixels is turned into text here because it
// is a 64-bit unsigned count.
std::string framesRecordFrameText(const FramesRecordFrame& frame) {
  return "{" + member("index", std::int64_t(frame.index)) + ", " +
         member("file", jsonQuoted(frame.file)) + ", " + member("delayMs", frame.delayMs) + ", " +
         member("playedDelayMs", frame.played()) + ", " + member("disposal", frame.disposal) +
         ", " + member("left", frame.left) + ", " + member("top", frame.top) + ", " +
         member("width", frame.width) + ", " + member("height", frame.height) +
         (frame.rgbaXxh128.empty() ? ""
                                   : ", " + member("rgbaXxh128", jsonQuoted(frame.rgbaXxh128))) +
         (frame.changedPixels ? ", " + member("changedPixels", std::to_string(*frame.changedPixels))
                              : "") +
         "}";
}

// Appends to `text` and returns whether more is to come. The call that returns false has still
// added text, which the caller must use, and it must be the last, since another would add the
// closing brackets again.
bool RecordPieces::next(std::string& text) {
  if (!started_) {
    started_ = true;
    appendHead(text);
  }
  // The size is checked before each frame, so a piece may run over kPieceBytes by part of a frame.
  // frameAt is asked once per index, in rising order.
  while (next_ < frames_.count && text.size() < kPieceBytes) {
    text += (next_ ? ",\n    " : "\n    ") + framesRecordFrameText(frames_.frameAt(next_));
    ++next_;
  }
  if (next_ < frames_.count)
    return true;
  // Without frames the array closes on the same line, as "frames": [].
  text += frames_.count == 0 ? "]\n}\n" : "\n  ]\n}\n";
  return false;
}

// Optional members can each end in a comma because "frames" always follows them.
void RecordPieces::appendHead(std::string& text) const {
  text += "{\n";
  text += "  " + member("format", jsonQuoted(FramesRecord::kFormat)) + ",\n";
  text += "  " +
          member("source", "{" + member("name", jsonQuoted(head_.sourceName)) + ", " +
                               member("format", jsonQuoted(head_.sourceFormat)) + ", " +
                               member("bytes", std::int64_t(head_.sourceBytes)) + ", " +
                               member("sha256", jsonQuoted(head_.sourceSha256)) + "}") +
          ",\n";
  if (const auto& end = head_.sourceEndsEarly)
    text += "  " + member("sourceEnds", jsonQuoted("early")) + ",\n  " +
            member("sourceEndsAt", "{" + member("byte", std::int64_t(end->atByte)) + ", " +
                                       member("frame", std::int64_t(end->inFrame)) + ", " +
                                       member("frameCut", end->frameCut ? "true" : "false") + "}") +
            ",\n";
  text += "  " + member("width", head_.width) + ",\n";
  text += "  " + member("height", head_.height) + ",\n";
  text += "  " + member("frameCount", std::int64_t(frames_.count)) + ",\n";
  // Left out when the file does not say; 0 is written, as it means forever.
  if (head_.loopCount)
    text += "  " + member("loopCount", *head_.loopCount) + ",\n";
  if (const auto& encoding = head_.frameEncoding) {
    text += "  " + member("frameFormat", jsonQuoted(formatName(encoding->format))) + ",\n";
    // Quality and background matter only for a format without alpha, where transparency had to be
    // flattened.
    if (!encoding->hasAlpha())
      text += "  " + member("jpegQuality", encoding->quality) + ",\n  " +
              member("background", jsonQuoted(colourText(encoding->background))) + ",\n";
  }
  if (head_.duplicates != Duplicates::Keep)
    text += "  " + member("duplicates", jsonQuoted(duplicatesName(head_.duplicates))) + ",\n";
  if (head_.sheet)
    text += "  " + member("sheet", sheetText(*head_.sheet)) + ",\n";
  // Left open on purpose: next() adds the frames and the closing bracket.
  text += "  \"frames\": [";
}

}  // namespace tindrel
