#pragma once
// AES-256 in CBC mode with PKCS#7 padding, one whole buffer per call.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorlane::security {

class AesCipher {
 public:
  using Key = std::array<uint8_t, 32>;
  using Iv = std::array<uint8_t, 16>;

  // The padded ciphertext (a multiple of 16 bytes, one block more when the
  // input already is one); none when the cipher library reports a failure.
  static std::optional<std::vector<uint8_t>> encrypt256Cbc(const Key& key, const Iv& iv,
                                                           std::span<const uint8_t> plain);
  // The plain bytes; none for a wrong key, IV or padding.
  static std::optional<std::vector<uint8_t>> decrypt256Cbc(const Key& key, const Iv& iv,
                                                           std::span<const uint8_t> cipher);
};

}  // namespace quorlane::security
