#include "cli/InfoRecords.h"

#include <memory>

#include "engine/gif/GifFile.h"
#include "engine/split/FramesRecord.h"
#include "engine/split/OutputNamer.h"

namespace tindrel::cli {
namespace {

Result describe(const std::string& path, const FramePlan& plan, FramesRecord* record) {
  std::shared_ptr<const GifFile> file;
  const Result opened = GifFile::open(path, file);
  if (!file || file->frameCount() == 0)
    return opened ? Result::failure(ErrorKind::NotAnImage, "not a readable image (no frames)")
                  : opened;
  *record = describeSource(*file, OutputNamer::fileNameOf(path));
  const FrameOrder frames = plan.frames.pick(file->frameCount());
  for (std::size_t position = 0; position < frames.size(); ++position) {
    FramesRecordFrame frame = frameOfSplit(*file, frames[position]);
    frame.file = plan.names.nameOf(frames[position]);
    record->frames.push_back(std::move(frame));
  }
  addPixelHashes(file, record);
  return file->source().checkUnchanged();
}

}  // namespace

bool printInfoRecords(const std::vector<std::string>& gifs,
                      const FramePlan& plan,
                      std::FILE* out,
                      ConsoleReport& report) {
  bool allRead = true;
  for (const std::string& path : gifs) {
    FramesRecord record;
    if (const Result described = describe(path, plan, &record); !described) {
      report.showError(path, described.reason());
      allRead = false;
      continue;
    }
    const std::string line = framesRecordLine(record) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return allRead;
}

}  // namespace tindrel::cli
