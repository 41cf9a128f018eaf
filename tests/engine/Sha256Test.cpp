/*
 * Checks SHA-256 in two steps: whole messages against known digests, then one message fed in
 * pieces against its own one-call digest, which leans on the first test for that digest being
 * right.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/hash/Sha256.h"

namespace tindrel {
namespace {

std::string hashOf(const std::string& text) {
  return Sha256::hexOf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The FIPS 180-4 examples, plus lengths around the 55/56/64-byte padding edges.
TEST(Sha256, MatchesKnownDigests) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // A failure names the length instead of the text, which can be a million bytes long.
  for (const Case& c : cases)
    EXPECT_EQ(hashOf(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(Sha256, PiecesGiveTheSameDigestAsOneUpdate) {
  std::vector<std::uint8_t> bytes(1000);
  // The cast keeps the value modulo 256 (i = 9 gives 286, stored as 30), and as 31 is odd the
  // pattern repeats only after 256 bytes, so neighbouring 64-byte blocks differ.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = std::uint8_t(i * 31 + 7);
  const std::string whole = Sha256::hexOf(bytes.data(), bytes.size());
  // Sizes just under, at and over the 64-byte block make pieces end at shifting places within it.
  for (const std::size_t piece : {1, 3, 63, 64, 65, 500}) {
    Sha256 hash;
    // The last piece may be short: pieces of 63 cover 945 bytes in 15 updates and leave 55.
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      hash.update(bytes.data() + at, std::min(piece, bytes.size() - at));
    EXPECT_EQ(Sha256::hex(hash.finish()), whole) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace tindrel
