#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace tindrel {

// SHA-256, fed in pieces: a split record names its source by it. Computed by OpenSSL's
// libcrypto, which uses the processor's SHA instructions where it has them (a long GIF is
// hashed whole for every split). Allocation failure throws std::bad_alloc.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void update(const std::uint8_t* data, std::size_t size);
  Digest finish();  // the object is spent afterwards

  static std::string hex(const Digest& digest);  // lowercase, 64 characters
  static std::string hexOf(const std::uint8_t* data, std::size_t size);

 private:
  struct ContextFree {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, ContextFree> context_;
};

}  // namespace tindrel
