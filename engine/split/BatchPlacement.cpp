#include "engine/split/BatchPlacement.h"

#include <filesystem>
#include <system_error>

#include "engine/split/OutputNamer.h"

namespace tindrel {
namespace {

namespace fs = std::filesystem;

fs::path normalAbsolute(const std::string& path, std::error_code& error) {
  return fs::absolute(path, error).lexically_normal();
}

}  // namespace

Result mirrorGif(const std::string& gifPath,
                 const std::string& mirrorBase,
                 const std::string& outputDir,
                 MirroredGif* out) {
  std::error_code error;
  const fs::path gif = normalAbsolute(gifPath, error);
  const fs::path base = normalAbsolute(mirrorBase, error);
  const fs::path relative = gif.lexically_relative(base);
  if (error || relative.empty() || *relative.begin() == ".." || relative == "." ||
      !relative.has_filename())
    return Result::failure(ErrorKind::Missing, "not under the mirror folder " + mirrorBase);
  out->relativePath = relative.generic_string();
  std::string folder = outputDir;
  const fs::path dirs = relative.parent_path();
  if (!dirs.empty())
    folder = OutputNamer::join(folder, dirs.generic_string());
  out->folder = OutputNamer::join(folder, "Split-" + relative.filename().string());
  return Result::success();
}

std::uint64_t shardHash(const std::string& key) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char byte : key) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  return hash;
}

unsigned shardOf(const std::string& key, unsigned shardCount) {
  return unsigned(shardHash(key) % shardCount);
}

}  // namespace tindrel
