#include "engine/split/OutputNamer.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tindrel {
namespace {

constexpr char kSeparator = '/';

// Resolves what can be resolved (links, ".", ".."), so two spellings of one file are one GIF.
std::string identityOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error)
    return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal().string() : resolved.string();
}

}  // namespace

OutputNamer::OutputNamer(std::string destination) : destination_(std::move(destination)) {}

std::string OutputNamer::folderFor(const std::string& gifPath) {
  const std::string identity = identityOf(gifPath);
  if (auto known = folderByGif_.find(identity); known != folderByGif_.end())
    return known->second;

  const std::string base = "Split-" + fileNameOf(gifPath);
  std::string folder = join(destination_, base);
  // A numbered name can itself be taken by a GIF literally called "<name> (2)": count on.
  for (int copy = 2; usedFolders_.count(folder) != 0; ++copy)
    folder = join(destination_, base + " (" + std::to_string(copy) + ")");

  usedFolders_.insert(folder);
  folderByGif_.emplace(identity, folder);
  return folder;
}

std::string OutputNamer::fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OutputNamer::join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == kSeparator)
    return folder + name;
  return folder + kSeparator + name;
}

std::string OutputNamer::framePath(const std::string& folder, std::size_t frameIndex) {
  return join(folder, std::to_string(frameIndex) + ".png");
}

}  // namespace tindrel
