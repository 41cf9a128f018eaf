/*
 * Keeps bytes in a temporary file without a name, with end_ marking where the next append goes.
 * The first append makes the file; writes and reads then use pwrite and pread at explicit offsets.
 */
#include "engine/io/ScratchFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/io/SystemCalls.h"
#include "engine/io/UniqueFile.h"

namespace tindrel {

Result ScratchFile::append(const std::uint8_t* data, std::size_t size, std::uint64_t* offset) {
  if (!file_.valid()) {
    FileDescriptor named;
    if (folderFd_ < 0)
      named = FileDescriptor(
          ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int folder = folderFd_ >= 0 ? folderFd_ : named.get();
    if (folder < 0)
      return writeFailure(errno);
    std::string name;
    FileDescriptor file(createUniqueFile(folder, O_RDWR, &name));
    if (!file.valid())
      return writeFailure(errno);
    if (::unlinkat(folder, name.c_str(), 0) != 0)
      return writeFailure(errno);
    // Kept only once the name is gone, so after a failure above file_ is still empty and the next
    // append starts over.
    file_ = std::move(file);
  }
  *offset = end_;
  if (Result written = writeAt(end_, data, size); !written)
    return written;
  // Moved only after a full write: bytes of a failed append lie past end_ and the next one writes
  // over them.
  end_ += size;
  return Result::success();
}

Result ScratchFile::overwrite(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  // Before the first append there is nothing to write over, so even size 0 is refused.
  if (!file_.valid() || offset + size > end_)
    return writeFailure(EINVAL);
  return writeAt(offset, data, size);
}

Result ScratchFile::writeAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  const std::size_t written = moveAll(size, [&](std::size_t done) {
    return ::pwrite(file_.get(), data + done, size - done, off_t(offset + done));
  });
  return written == size ? Result::success() : writeFailure(errno ? errno : EIO);
}

Result ScratchFile::read(std::uint64_t offset, std::uint8_t* data, std::size_t size) const {
  const std::size_t moved = moveAll(size, [&](std::size_t done) {
    return ::pread(file_.get(), data + done, size - done, off_t(offset + done));
  });
  // A read that meets the end of the file leaves errno 0 and is reported as EIO.
  return moved == size ? Result::success() : writeFailure(errno ? errno : EIO);
}

void ScratchFile::shrinkTo(std::uint64_t end) {
  if (end >= end_)
    return;
  // Only space is at stake: a failed truncation leaves bytes nobody reads.
  if (file_.valid())
    (void)::ftruncate(file_.get(), off_t(end));
  end_ = end;
}

}  // namespace tindrel
