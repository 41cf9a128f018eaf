#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>

namespace tindrel {

// Output folders of one split run under one destination folder: a GIF at path P goes to
// destination/Split-<file name of P>. Two different GIFs with the same file name must not
// overwrite each other, so the second distinct path gets "Split-<name> (2)", the third "(3)";
// the same path again (compared after resolving links and dot segments) gets its first folder.
class OutputNamer {
 public:
  explicit OutputNamer(std::string destination);

  std::string folderFor(const std::string& gifPath);

  // Last path component, extension included.
  static std::string fileNameOf(const std::string& path);
  // destination + separator + name, without doubling a separator the destination ends with.
  static std::string join(const std::string& folder, const std::string& name);
  // folder + separator + index + ".png".
  static std::string framePath(const std::string& folder, std::size_t frameIndex);

 private:
  std::string destination_;
  std::map<std::string, std::string> folderByGif_;  // identity of a GIF -> its folder
  std::set<std::string> usedFolders_;
};

}  // namespace tindrel
