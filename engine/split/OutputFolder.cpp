/*
 * Makes an output folder and its missing parents; one that already exists is a success, and file
 * system errors come back as a Result instead of an exception.
 */
#include "tindrel/OutputFolder.h"

#include <filesystem>
#include <system_error>

namespace tindrel {

Result makeOutputFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && std::filesystem::is_directory(folder, error))
    return Result::success();
  return Result::failure(ErrorKind::WriteFailed,
                         "folder not writable (" +
                             (error ? error.message() : "a file of that name is in the way") + ")");
}

}  // namespace tindrel
