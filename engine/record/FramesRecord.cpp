#include "engine/record/FramesRecord.h"

#include <fcntl.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/anim/AnimFile.h"
#include "engine/compose/FrameNeighbour.h"
#include "engine/gif/GifFile.h"
#include "engine/gif/GifFrameRecord.h"
#include "engine/hash/FrameHashMemo.h"
#include "engine/hash/Sha256.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/FileBytes.h"
#include "engine/io/FileDescriptor.h"
#include "engine/json/Json.h"
#include "tindrel/FrameImage.h"
#include "tindrel/OutputNamer.h"
#include "tindrel/PixelHash.h"

namespace tindrel {
namespace {

std::string member(const char* name, const std::string& jsonValue) {
  return jsonQuoted(name) + ": " + jsonValue;
}

std::string member(const char* name, std::int64_t value) {
  return member(name, std::to_string(value));
}

}  // namespace

std::string framesRecordFrameText(const FramesRecordFrame& frame) {
  return "{" + member("index", std::int64_t(frame.index)) + ", " +
         member("file", jsonQuoted(frame.file)) + ", " + member("delayMs", frame.delayMs) + ", " +
         member("disposal", frame.disposal) + ", " + member("left", frame.left) + ", " +
         member("top", frame.top) + ", " + member("width", frame.width) + ", " +
         member("height", frame.height) +
         (frame.rgbaXxh128.empty() ? ""
                                   : ", " + member("rgbaXxh128", jsonQuoted(frame.rgbaXxh128))) +
         (frame.changedPixels ? ", " + member("changedPixels", std::to_string(*frame.changedPixels))
                              : "") +
         "}";
}

namespace {

// frames.json a piece at a time: the head, the frames about 64 KiB at once, the end.
class RecordPieces {
 public:
  RecordPieces(const FramesRecord& head, const FramesRecordList& frames)
      : head_(head), frames_(frames) {}

  bool next(std::string& text) {
    if (!started_) {
      started_ = true;
      appendHead(text);
    }
    while (next_ < frames_.count && text.size() < kPieceBytes) {
      text += (next_ ? ",\n    " : "\n    ") + framesRecordFrameText(frames_.frameAt(next_));
      ++next_;
    }
    if (next_ < frames_.count)
      return true;
    text += frames_.count == 0 ? "]\n}\n" : "\n  ]\n}\n";
    return false;
  }

 private:
  static constexpr std::size_t kPieceBytes = std::size_t(64) << 10;

  void appendHead(std::string& text) const {
    text += "{\n";
    text += "  " + member("format", jsonQuoted(FramesRecord::kFormat)) + ",\n";
    text += "  " +
            member("source", "{" + member("name", jsonQuoted(head_.sourceName)) + ", " +
                                 member("format", jsonQuoted(head_.sourceFormat)) + ", " +
                                 member("bytes", std::int64_t(head_.sourceBytes)) + ", " +
                                 member("sha256", jsonQuoted(head_.sourceSha256)) + "}") +
            ",\n";
    if (const auto& end = head_.sourceEndsEarly)
      text +=
          "  " + member("sourceEnds", jsonQuoted("early")) + ",\n  " +
          member("sourceEndsAt", "{" + member("byte", std::int64_t(end->atByte)) + ", " +
                                     member("frame", std::int64_t(end->inFrame)) + ", " +
                                     member("frameCut", end->frameCut ? "true" : "false") + "}") +
          ",\n";
    text += "  " + member("width", head_.width) + ",\n";
    text += "  " + member("height", head_.height) + ",\n";
    text += "  " + member("frameCount", std::int64_t(frames_.count)) + ",\n";
    if (head_.loopCount)
      text += "  " + member("loopCount", *head_.loopCount) + ",\n";
    text += "  \"frames\": [";
  }

  const FramesRecord& head_;
  const FramesRecordList& frames_;
  bool started_ = false;
  std::size_t next_ = 0;
};

// Takes the members of a record out of JSON, remembering the first one that is missing or wrong.
class RecordReader {
 public:
  template <typename T>
  bool number(const JsonValue& object, const char* name, T* out, std::int64_t high = -1) {
    const JsonValue* value = object.find(name);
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
    return string(value, "file", &frame->file) && (isPlainFileName(frame->file) || fail("file")) &&
           number(value, "delayMs", &frame->delayMs) &&
           number(value, "disposal", &frame->disposal, 7) && number(value, "left", &frame->left) &&
           number(value, "top", &frame->top) && number(value, "width", &frame->width) &&
           number(value, "height", &frame->height) &&
           (!value.find("rgbaXxh128") || string(value, "rgbaXxh128", &frame->rgbaXxh128)) &&
           (!value.find("changedPixels") ||
            number(value, "changedPixels", &frame->changedPixels.emplace()));
  }
  bool record(const JsonValue& json, FramesRecord* record) {
    std::string format;
    if (!json.isObject() || !string(json, "format", &format))
      return fail("format");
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
    std::uint64_t frameCount = 0;
    const JsonValue* frames = json.find("frames");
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
    if (why_.empty())
      why_ = std::move(why);
    return false;
  }
  const std::string& why() const { return why_; }

 private:
  static bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
  }

  std::string why_;
};

}  // namespace

bool FramesRecordFrame::operator==(const FramesRecordFrame& other) const {
  return index == other.index && file == other.file && delayMs == other.delayMs &&
         disposal == other.disposal && left == other.left && top == other.top &&
         width == other.width && height == other.height && rgbaXxh128 == other.rgbaXxh128 &&
         changedPixels == other.changedPixels;
}

bool FramesRecord::sameSourceAs(const FramesRecord& other) const {
  return sourceBytes == other.sourceBytes && sourceSha256 == other.sourceSha256;
}

bool FramesRecord::operator==(const FramesRecord& other) const {
  return sourceName == other.sourceName && sourceFormat == other.sourceFormat &&
         sameSourceAs(other) && width == other.width && height == other.height &&
         loopCount == other.loopCount && sourceEndsEarly == other.sourceEndsEarly &&
         frames == other.frames;
}

FramesRecord describeSource(const GifFile& file, const std::string& sourceName) {
  FramesRecord record;
  record.sourceName = sourceName;
  record.sourceBytes = file.source().size();
  // Empty when the file can no longer be read whole: the caller looks at file.source().
  (void)file.source().sha256(record.sourceSha256);
  record.width = file.width();
  record.height = file.height();
  record.loopCount = file.loopCount();
  record.sourceEndsEarly = file.endsEarly();
  return record;
}

FramesRecord describeSource(const AnimFile& file, const std::string& sourceName) {
  FramesRecord record;
  record.sourceName = sourceName;
  if (file.format() == AnimFormat::WebP)
    record.sourceFormat = "webp";
  else
    record.sourceFormat = file.animated() ? "apng" : "png";
  record.sourceBytes = file.bytes().size();
  record.sourceSha256 = Sha256::hexOf(file.bytes().data(), file.bytes().size());
  record.width = file.width();
  record.height = file.height();
  record.loopCount = file.loopCount();
  return record;
}

FramesRecordFrame frameOfSplit(const AnimFile& file, std::size_t index) {
  const AnimFrameInfo& frame = file.frame(index);
  FramesRecordFrame entry;
  entry.index = index;
  entry.file = OutputNamer::fileNameOf(OutputNamer::framePath("", index));
  entry.delayMs = frame.delayMs;
  entry.disposal = std::uint8_t(1 + int(frame.dispose));  // None, Background, Previous: 1, 2, 3
  entry.left = std::int32_t(frame.left);
  entry.top = std::int32_t(frame.top);
  entry.width = frame.width;
  entry.height = frame.height;
  return entry;
}

FramesRecordFrame frameOfSplit(const GifFile& file, std::size_t index) {
  const GifFrameRecord frame = file.frame(index);
  FramesRecordFrame entry;
  entry.index = index;
  entry.file = OutputNamer::fileNameOf(OutputNamer::framePath("", index));
  entry.delayMs = std::uint32_t(frame.delay) * 10;
  entry.disposal = frame.disposal;
  entry.left = frame.left;
  entry.top = frame.top;
  entry.width = frame.width;
  entry.height = frame.height;
  return entry;
}

FramesRecord describeSplit(const GifFile& file, const std::string& sourceName) {
  FramesRecord record = describeSource(file, sourceName);
  record.frames.reserve(file.frameCount());
  for (std::size_t i = 0; i < file.frameCount(); ++i)
    record.frames.push_back(frameOfSplit(file, i));
  return record;
}

FramesRecord describeSource(const ImageFile& file, const std::string& sourceName) {
  return file.anim() ? describeSource(*file.anim(), sourceName)
                     : describeSource(*file.gif(), sourceName);
}

FramesRecordFrame frameOfSplit(const ImageFile& file, std::size_t index) {
  return file.anim() ? frameOfSplit(*file.anim(), index) : frameOfSplit(*file.gif(), index);
}

FramesRecord describeSplit(const FrameImage& image, const std::string& sourceName) {
  if (!image.file()) {
    FramesRecord record;
    record.sourceName = sourceName;
    record.sourceSha256 = Sha256::hexOf(nullptr, 0);
    return record;
  }
  FramesRecord record = describeSource(image.file(), sourceName);
  for (std::size_t i = 0; i < image.file().frameCount(); ++i)
    record.frames.push_back(frameOfSplit(image.file(), i));
  addPixelHashes(image.file(), &record);
  return record;
}

void addPixelHashes(const ImageFile& file, FramesRecord* record) {
  // Walking forward paints each frame on the last: no canvases kept.
  FrameImage cursor(file, 0);
  FrameHashMemo memo;
  FrameNeighbour neighbour;
  std::vector<std::optional<std::uint64_t>> changed;
  for (FramesRecordFrame& frame : record->frames) {
    if (frame.index >= cursor.frameCount())
      continue;
    cursor.selectActiveFrame(frame.index);
    const IndexedImage* indexed = cursor.activeFrameIndexed();
    frame.rgbaXxh128 = (indexed ? memo.hash(*indexed) : pixelHashOf(cursor.activeFrame())).hex();
    neighbour.next(frame.index, cursor, &changed);
  }
  for (FramesRecordFrame& frame : record->frames)
    if (frame.index < changed.size())
      frame.changedPixels = changed[frame.index];
}

Result writeFramesRecord(const std::string& folder, const FramesRecord& record) {
  return writeFramesRecord(folder, record,
                           {record.frames.size(), [&](std::size_t i) { return record.frames[i]; }});
}

std::string framesRecordLine(const FramesRecord& record) {
  const FramesRecordList frames{record.frames.size(),
                                [&](std::size_t i) { return record.frames[i]; }};
  RecordPieces pieces(record, frames);
  // Each piece is taken fresh: next() adds nothing to one that is already full.
  std::string text;
  std::string piece;
  for (bool more = true; more;) {
    piece.clear();
    more = pieces.next(piece);
    text += piece;
  }
  // Line breaks fall only between members (strings have theirs escaped): drop each with the
  // indentation after it.
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      line += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ')
      ++i;
  }
  return line;
}

Result writeFramesRecord(const std::string& folder,
                         const FramesRecord& head,
                         const FramesRecordList& frames) {
  RecordPieces pieces(head, frames);
  return writeFileAtomically(OutputNamer::join(folder, FramesRecord::kFileName),
                             [&](std::string& text) { return pieces.next(text); });
}

Result writeFramesRecordIn(int folder, const FramesRecord& head, const FramesRecordList& frames) {
  RecordPieces pieces(head, frames);
  return writeFileAtomicallyIn(folder, FramesRecord::kFileName,
                               [&](std::string& text) { return pieces.next(text); });
}

}  // namespace tindrel

namespace tindrel {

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

std::uint64_t recordBytesFor(std::size_t frameCount) {
  return (std::uint64_t(64) << 20) + std::uint64_t(frameCount) * 4096;
}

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
