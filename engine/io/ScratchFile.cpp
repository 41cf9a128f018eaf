#include "engine/io/ScratchFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/io/UniqueFile.h"

namespace tindrel {
namespace {

Result failure(int error) {
  return Result::failure(ErrorKind::WriteFailed, std::generic_category().message(error));
}

// Repeats `io(done)` (bytes moved, or -1 with errno) until `size` bytes have moved.
template <typename Io>
Result moveAll(std::size_t size, Io io) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = io(done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return failure(n < 0 ? errno : EIO);
    done += std::size_t(n);
  }
  return Result::success();
}

}  // namespace

Result ScratchFile::append(const std::uint8_t* data, std::size_t size, std::uint64_t* offset) {
  if (!file_.valid()) {
    const FileDescriptor folder(
        ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
      return failure(errno);
    std::string name;
    FileDescriptor file(createUniqueFile(folder.get(), O_RDWR, &name));
    if (!file.valid())
      return failure(errno);
    if (::unlinkat(folder.get(), name.c_str(), 0) != 0)
      return failure(errno);
    file_ = std::move(file);
  }
  *offset = end_;
  const Result written = moveAll(size, [&](std::size_t done) {
    return ::pwrite(file_.get(), data + done, size - done, off_t(end_ + done));
  });
  if (written)
    end_ += size;
  return written;
}

Result ScratchFile::read(std::uint64_t offset, std::uint8_t* data, std::size_t size) const {
  return moveAll(size, [&](std::size_t done) {
    return ::pread(file_.get(), data + done, size - done, off_t(offset + done));
  });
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
