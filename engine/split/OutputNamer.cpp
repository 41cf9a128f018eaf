/*
 * Takes paths apart and puts them together as plain text, without looking at the disk.
 */
#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

constexpr char kSeparator = '/';

}  // namespace

std::string OutputNamer::fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kSeparator);
  // "a/b.gif" gives "b.gif", a path without a separator comes back whole, and "a/" gives an empty
  // name.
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
