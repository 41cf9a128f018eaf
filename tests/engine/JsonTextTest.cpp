// The JSON the records and manifests are written in: names of any bytes come back exactly, and
// numbers the reader cannot hold are refused rather than wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/json/Json.h"

namespace tindrel {
namespace {

// Whether `text` is well-formed UTF-8, checked by a decoder of its own.
bool isUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || i + std::size_t(length) > text.size())
      return false;
    for (int k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + std::size_t(k)]) & 0xC0) != 0x80)
        return false;
    i += std::size_t(length);
  }
  return true;
}

TEST(JsonText, AnyBytesOfANameComeBackExactlyInValidUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* quoted;
  };
  const Case cases[] = {
      {"ascii", "a.gif", "\"a.gif\""},
      {"utf-8", "caf\xc3\xa9.gif", "\"caf\xc3\xa9.gif\""},
      {"latin-1 byte", "caf\xe9.gif", "\"caf\\udce9.gif\""},
      {"lone continuation", "\x80", "\"\\udc80\""},
      {"cut sequence", "\xe2\x82", "\"\\udce2\\udc82\""},
      {"overlong slash", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
      {"encoded surrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
      {"four-byte emoji", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      {"control", "a\x01", "\"a\\u0001\""},
  };
  for (const Case& c : cases) {
    const std::string quoted = jsonQuoted(c.bytes);
    EXPECT_EQ(quoted, c.quoted) << c.name;
    EXPECT_TRUE(isUtf8(quoted)) << c.name;
    const auto parsed = JsonValue::parse(quoted);
    ASSERT_TRUE(parsed && parsed->isString()) << c.name;
    EXPECT_EQ(parsed->string(), c.bytes) << c.name;
  }
}

// A number past what the reader holds is refused, never wrapped round to a small one that would
// pass a check (a record's "bytes" of 2^64 + n read as n).
TEST(JsonText, IntegersOutOfRangeAreRefused) {
  struct Case {
    const char* text;
    bool accepted;
    std::int64_t value;
  };
  const Case cases[] = {
      {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775807", true, -std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775808", false, 0},
      {"18446744073709551616", false, 0},
      {"18446744073709551617", false, 0},
      {"36893488147419103232", false, 0},
      {"184467440737095516160", false, 0},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto parsed = JsonValue::parse(c.text, &why);
    EXPECT_EQ(parsed.has_value(), c.accepted) << c.text;
    if (parsed && c.accepted) {
      EXPECT_EQ(parsed->integer(), c.value) << c.text;
    }
    if (!c.accepted) {
      EXPECT_EQ(why.rfind("number too large", 0), 0u) << c.text << ": " << why;
    }
  }
}

}  // namespace
}  // namespace tindrel
