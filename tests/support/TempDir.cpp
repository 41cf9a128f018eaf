/*
 * Makes a uniquely named temporary folder and deletes it on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tindrel::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tindrel-test-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // Without this argument, a failed removal would throw from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tindrel::test
