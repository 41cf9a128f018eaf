#pragma once

#include <string>
#include <utility>

namespace tindrel {

// What went wrong, coarse enough for a caller to pick a message or an exit code.
enum class ErrorKind {
  None,
  Missing,      // no file at the path
  Unreadable,   // exists but cannot be read (permissions, a directory, I/O error)
  NotAnImage,   // read fine but is not a GIF we can decode
  TooLarge,     // refused to protect memory ("image too large")
  WriteFailed,  // a folder or file could not be written
  Cancelled,
};

// Outcome of an engine call: ok, or a kind plus a reason a person can read.
class [[nodiscard]] Result {
 public:
  Result() = default;
  static Result success() { return Result(); }
  // Never ok: a failure handed the kind of a result that was ok (a caller passing kinds on) is
  // Unreadable, not a success.
  static Result failure(ErrorKind kind, std::string reason) {
    Result r;
    r.kind_ = kind == ErrorKind::None ? ErrorKind::Unreadable : kind;
    r.reason_ = std::move(reason);
    return r;
  }

  bool ok() const { return kind_ == ErrorKind::None; }
  explicit operator bool() const { return ok(); }
  ErrorKind kind() const { return kind_; }
  const std::string& reason() const { return reason_; }

 private:
  ErrorKind kind_ = ErrorKind::None;
  std::string reason_;
};

}  // namespace tindrel
