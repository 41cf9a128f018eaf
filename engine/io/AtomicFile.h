#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tindrel/Result.h"

namespace tindrel {

// Whether a save waits until the bytes are on the disk before it renames them into place.
// A split writes thousands of files and fsync makes each save wait for the disk (bench/README.md,
// "PNG encoding", has the figures), so saves do not sync by default. A crashed
// or failing program still never leaves a torn file under the target's name; only a power cut may
// lose the newest files.
enum class FileSync {
  None,          // the kernel writes the file back in its own time
  BeforeRename,  // fsync the file, rename, fsync the folder
};

// Writes `size` bytes to a file with no name yet (O_TMPFILE) and links it at `path`, or, where
// `path` exists or the file system has no such files, to a temporary file in the target's folder,
// then renames it over `path`:
// the target is either the old file or the whole new one, a symbolic link at `path` is replaced
// rather than followed, and on failure no temporary file is left behind. The new file gets the
// permissions of a newly created file (0666 less the umask). Failures are WriteFailed with the
// system's error text as the reason; the path is the caller's to show beside it.
Result writeFileAtomically(const std::string& path,
                           const std::uint8_t* data,
                           std::size_t size,
                           FileSync sync = FileSync::None);

// The same for the file `name` in the opened `folder`: wherever that folder has moved, and never
// through a link put in its place.
Result writeFileAtomicallyIn(int folder,
                             const std::string& name,
                             const std::uint8_t* data,
                             std::size_t size,
                             FileSync sync = FileSync::None);

// The same for content made a piece at a time, so that a large file is never held whole:
// `next` appends the next piece to its (emptied) argument and returns false after the last.
using ContentPieces = std::function<bool(std::string& piece)>;
Result writeFileAtomically(const std::string& path,
                           const ContentPieces& next,
                           FileSync sync = FileSync::None);
Result writeFileAtomicallyIn(int folder,
                             const std::string& name,
                             const ContentPieces& next,
                             FileSync sync = FileSync::None);

}  // namespace tindrel
