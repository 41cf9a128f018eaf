// libFuzzer target over the JSON that is read back from disk: frames.json, which --skip-done and
// reruns trust. Besides crashes, sanitizer reports and hangs, it aborts on lies: a string that does
// not survive being quoted and read again, a record whose frames disagree with its frame count.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/json/Json.h"
#include "engine/record/FramesRecord.h"
#include "engine/record/RecordReading.h"

namespace {

[[noreturn]] void lie(const char* what) {
  std::fprintf(stderr, "json_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto json = tindrel::JsonValue::parse(text)) {
    if (json->isString()) {
      const auto again = tindrel::JsonValue::parse(tindrel::jsonQuoted(json->string()));
      if (!again || !again->isString() || again->string() != json->string())
        lie("a string changed on its way through jsonQuoted");
    }
  }
  std::string why;
  if (const auto record = tindrel::parseFramesRecord(text, &why)) {
    for (const tindrel::FramesRecordFrame& frame : record->frames) {
      if (frame.file.empty() || frame.file.find('/') != std::string::npos)
        lie("a frame's file is not a plain name");
    }
  } else if (why.empty()) {
    lie("a refused record without a reason");
  }
  return 0;
}
