#pragma once

#include <cstddef>
#include <string>

namespace tindrel {

// Names of what a split writes: destination/Split-<file name of the GIF> (see SplitFolder for
// how a taken name becomes "(2)", "(3)"), and folder/<i>.png per frame.
class OutputNamer {
 public:
  // Last path component, extension included.
  static std::string fileNameOf(const std::string& path);
  // destination + separator + name, without doubling a separator the destination ends with.
  static std::string join(const std::string& folder, const std::string& name);
  // folder + separator + index + ".png".
  static std::string framePath(const std::string& folder, std::size_t frameIndex);
};

}  // namespace tindrel
