/*
 * Checks that a success reports ok, and that a failure tests false and hands back its kind and
 * reason.
 */
#include <gtest/gtest.h>

#include "tindrel/Result.h"

namespace tindrel {
namespace {

TEST(Result, CarriesKindAndReason) {
  EXPECT_TRUE(Result::success().ok());
  const Result failed = Result::failure(ErrorKind::TooLarge, "image too large");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.kind(), ErrorKind::TooLarge);
  EXPECT_EQ(failed.reason(), "image too large");
}

}  // namespace
}  // namespace tindrel
