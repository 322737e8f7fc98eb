#pragma once
// SHA-256 (FIPS 180-4), for app-scoped identifiers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t size);
  void Update(std::string_view s) { Update(s.data(), s.size()); }
  std::array<std::uint8_t, 32> Finish();

  // Lowercase hex of the digest of s.
  static std::string Hex(std::string_view s);

 private:
  void Block(const std::uint8_t* p);
  std::uint32_t h_[8];
  std::uint8_t buf_[64];
  size_t bufLen_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace velmora
