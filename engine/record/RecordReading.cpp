/*
 * Turns the text of a frames.json back into a FramesRecord, refusing it as a whole at the first
 * member that is missing or wrong. The two folder readers end in parseFramesRecord, which parses
 * the JSON and hands it to one RecordReader. Its helpers check a member, store it and return true,
 * or note the reason and return false, so the checks chain with && and ||. The first reason noted
 * is what the caller finds in *why when no record comes back.
 */
#include "engine/record/RecordReading.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/io/FileBytes.h"
#include "engine/io/FileDescriptor.h"
#include "engine/json/Json.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

// Takes the members of a record out of JSON, remembering the first one that is missing or wrong.
class RecordReader {
 public:
  // Stores an integer member if it fits T and, when `high` is not negative, is at most `high`.
  // With high = 7, as for a disposal, 7 passes and 8 fails.
  template <typename T>
  bool number(const JsonValue& object, const char* name, T* out, std::int64_t high = -1) {
    const JsonValue* value = object.find(name);
    // Values are compared as signed 64-bit, so the limit of an unsigned 64-bit T is lowered to the
    // signed maximum. Converted as it is, that limit would become -1 and refuse every value.
    constexpr std::uint64_t kTypeMax = std::min<std::uint64_t>(
        std::numeric_limits<T>::max(), std::numeric_limits<std::int64_t>::max());
    const std::int64_t max = high >= 0 ? high : std::int64_t(kTypeMax);
    if (!value || !value->isInteger() ||
        value->integer() < std::int64_t(std::numeric_limits<T>::min()) || value->integer() > max)
      return fail(name);
    *out = T(value->integer());
    return true;
  }
  bool string(const JsonValue& object, const char* name, std::string* out) {
    const JsonValue* value = object.find(name);
    if (!value || !value->isString())
      return fail(name);
    *out = value->string();
    return true;
  }
  bool frame(const JsonValue& value, FramesRecordFrame* frame) {
    if (!value.isObject())
      return fail("frames");
    // The file name must be plain, so that a record cannot point outside its folder. The last
    // three members may be absent, but one that is there with a wrong type or range fails the
    // frame.
    return string(value, "file", &frame->file) && (isPlainFileName(frame->file) || fail("file")) &&
           number(value, "delayMs", &frame->delayMs) &&
           number(value, "disposal", &frame->disposal, 7) && number(value, "left", &frame->left) &&
           number(value, "top", &frame->top) && number(value, "width", &frame->width) &&
           number(value, "height", &frame->height) &&
           (!value.find("rgbaXxh128") || string(value, "rgbaXxh128", &frame->rgbaXxh128)) &&
           (!value.find("changedPixels") ||
            number(value, "changedPixels", &frame->changedPixels.emplace())) &&
           (!value.find("playedDelayMs") ||
            number(value, "playedDelayMs", &frame->playedMs.emplace()));
  }
  bool flag(const JsonValue& object, const char* name, bool* out) {
    const JsonValue* value = object.find(name);
    if (!value || !value->isBool())
      return fail(name);
    *out = value->boolean();
    return true;
  }
  bool sheet(const JsonValue& value, FramesRecord* record) {
    FramesRecord::Sheet& sheet = record->sheet.emplace();
    SheetOptions& options = sheet.options;
    // The presence of the sheet member is what marks a sheet as wanted; no member inside it says
    // so.
    options.wanted = true;
    return (value.isObject() || fail("sheet")) && flag(value, "only", &options.only) &&
           number(value, "columns", &options.columns) &&
           number(value, "padding", &options.padding) &&
           number(value, "max", &options.maxSide, SheetOptions::kLargestMaxSide) &&
           flag(value, "trim", &options.trim) && string(value, "frameNames", &sheet.frameNames);
  }
  // Fills `record` as it goes, so after false it may be half filled and must be dropped, as
  // parseFramesRecord does.
  bool record(const JsonValue& json, FramesRecord* record) {
    std::string format;
    if (!json.isObject() || !string(json, "format", &format))
      return fail("format");
    // Checked before the rest, so a record of another format is reported as that and not as a
    // missing member.
    if (format != FramesRecord::kFormat)
      return failWith("another format: " + format);
    const JsonValue* source = json.find("source");
    if (!source || !source->isObject())
      return fail("source");
    if (!string(*source, "name", &record->sourceName) ||
        !number(*source, "bytes", &record->sourceBytes) ||
        !string(*source, "sha256", &record->sourceSha256) ||
        (source->find("format") && !string(*source, "format", &record->sourceFormat)) ||
        !number(json, "width", &record->width) || !number(json, "height", &record->height))
      return false;
    // An early end takes two members: sourceEnds holding "early", and the object sourceEndsAt with
    // byte, frame and frameCut. Without sourceEnds, sourceEndsAt is not looked at.
    if (const JsonValue* ends = json.find("sourceEnds")) {
      const JsonValue* at = json.find("sourceEndsAt");
      EarlyEnd end;
      if (!ends->isString() || ends->string() != "early" || !at || !at->isObject() ||
          !at->find("frameCut") || !at->find("frameCut")->isBool())
        return fail("sourceEnds");
      if (!number(*at, "byte", &end.atByte) || !number(*at, "frame", &end.inFrame))
        return false;
      end.frameCut = at->find("frameCut")->boolean();
      record->sourceEndsEarly = end;
    }
    if (json.find("loopCount")) {
      std::uint32_t loops = 0;
      if (!number(json, "loopCount", &loops))
        return false;
      record->loopCount = loops;
    }
    if (json.find("frameFormat")) {
      std::string frameFormat;
      FrameEncoding encoding;
      // fail() returns false, so !fail(...) is true: it is there to note the reason inside the
      // condition.
      if (!string(json, "frameFormat", &frameFormat) ||
          (!parseFrameFormat(frameFormat, &encoding.format) && !fail("frameFormat")))
        return false;
      // Quality and background are demanded just for a format without alpha, the case in which
      // describeOutputs sets them.
      if (!encoding.hasAlpha()) {
        std::string background;
        if (!number(json, "jpegQuality", &encoding.quality, 100) ||
            !string(json, "background", &background) ||
            (!parseBackground(background, &encoding.background) && !fail("background")))
          return false;
      }
      record->frameEncoding = encoding;
    }
    if (json.find("duplicates")) {
      std::string duplicates;
      if (!string(json, "duplicates", &duplicates) ||
          (!parseDuplicates(duplicates, &record->duplicates) && !fail("duplicates")))
        return false;
    }
    if (const JsonValue* sheet = json.find("sheet"); sheet && !this->sheet(*sheet, record))
      return false;
    std::uint64_t frameCount = 0;
    const JsonValue* frames = json.find("frames");
    // The stated count must match the list: a frameCount of 3 with two entries is refused.
    if (!number(json, "frameCount", &frameCount) || !frames || !frames->isArray() ||
        frames->array().size() != frameCount)
      return fail("frames");
    record->frames.resize(frames->array().size());
    for (std::size_t i = 0; i < record->frames.size(); ++i) {
      record->frames[i].index = i;  // when not written: every frame, in order
      if (frames->array()[i].find("index") &&
          !number(frames->array()[i], "index", &record->frames[i].index))
        return false;
      if (!frame(frames->array()[i], &record->frames[i]))
        return false;
    }
    return true;
  }

  bool fail(const std::string& name) { return failWith("\"" + name + "\" is missing or wrong"); }
  bool failWith(std::string why) {
    // The first reason stays. A caller may fail again on the way out, as record() does after
    // string() for "format", without changing it.
    if (why_.empty())
      why_ = std::move(why);
    return false;
  }
  const std::string& why() const { return why_; }

 private:
  // Accepts a name that stays in the folder itself: no separator, not the folder or its parent,
  // and no NUL, at which a C path would end early.
  static bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
  }

  std::string why_;
};

}  // namespace

std::optional<FramesRecord> parseFramesRecord(const std::string& text, std::string* why) {
  RecordReader reader;
  std::optional<FramesRecord> record;
  std::string jsonError;
  if (const std::optional<JsonValue> json = JsonValue::parse(text, &jsonError)) {
    record.emplace();
    if (!reader.record(*json, &*record))
      record.reset();
  } else {
    reader.failWith("not JSON: " + jsonError);
  }
  if (!record && why)
    *why = reader.why();
  return record;
}

// 64 MiB plus 4 KiB a frame: 1000 frames give 67108864 + 4096000 = 71204864 bytes.
std::uint64_t recordBytesFor(std::size_t frameCount) {
  return (std::uint64_t(64) << 20) + std::uint64_t(frameCount) * 4096;
}

// Dividing by 10 bounds the frame count from above: 1000000 source bytes allow for 100000 frames,
// and so for a record of 476708864 bytes.
std::uint64_t recordBytesForSource(std::uint64_t sourceBytes) {
  return recordBytesFor(std::size_t(sourceBytes / 10));
}

std::optional<FramesRecord> readFramesRecord(const std::string& folder,
                                             std::string* why,
                                             std::uint64_t maxBytes) {
  const FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) {
    if (why)
      *why = fileOpenFailure(errno).reason();
    return std::nullopt;
  }
  return readFramesRecordIn(opened.get(), maxBytes, why);
}

std::optional<FramesRecord> readFramesRecordIn(int folder,
                                               std::uint64_t maxBytes,
                                               std::string* why) {
  std::string text;
  const Result read = readWholeFileIn(folder, FramesRecord::kFileName, maxBytes, &text);
  if (!read) {
    if (why)
      *why = read.reason();
    return std::nullopt;
  }
  return parseFramesRecord(text, why);
}

}  // namespace tindrel
