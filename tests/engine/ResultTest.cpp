#include <gtest/gtest.h>

#include "tindrel/Result.h"

namespace tindrel {
namespace {

// Callers build failures from other results' kinds ("record not writable (…)" with the kind the
// write gave): whatever kind a failure is given, it never reads as a success.
TEST(Result, AFailureIsNeverASuccessWhateverItsKind) {
  for (const ErrorKind kind :
       {ErrorKind::None, ErrorKind::Missing, ErrorKind::Unreadable, ErrorKind::NotAnImage,
        ErrorKind::TooLarge, ErrorKind::WriteFailed, ErrorKind::Cancelled}) {
    const Result failed = Result::failure(kind, "why");
    EXPECT_FALSE(failed.ok()) << int(kind);
    EXPECT_FALSE(failed) << int(kind);
    EXPECT_NE(failed.kind(), ErrorKind::None) << int(kind);
    EXPECT_EQ(failed.kind(), kind == ErrorKind::None ? ErrorKind::Unreadable : kind);
    EXPECT_EQ(failed.reason(), "why");
  }
  EXPECT_TRUE(Result::success());
}

}  // namespace
}  // namespace tindrel
