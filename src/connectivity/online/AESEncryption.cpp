/*
 * Produces the online service's encrypted page. The key comes from Base64 text and the IV is
 * fixed. encryptDataHX lays chunked AES-256-CBC output into a frame sized from the plain length.
 */
#include "connectivity/online/AESEncryption.h"

#include <algorithm>
#include <span>

#include "core/util/Base64.h"
#include "platform/security/AesCipher.h"

namespace quorlane {

using security::AesCipher;

std::optional<AesCipher::Key> AESEncryption::pageKey(const std::string& text) {
  auto decoded = Base64::decodeBase64WithString(text);
  if (!decoded) return std::nullopt;
  AesCipher::Key key;
  key.fill(0xCC);
  // Extra decoded bytes are cut off at the key size. For example, 24 decoded bytes leave the last
  // 8 key bytes at 0xCC.
  std::copy_n(decoded->begin(), std::min(decoded->size(), key.size()), key.begin());
  return key;
}

AesCipher::Iv AESEncryption::pageIv() {
  static constexpr char kIvText[] = "QuartzMeadowLyn";  // 15 characters and the closing zero
  AesCipher::Iv iv{};
  std::copy_n(kIvText, iv.size(), iv.begin());
  return iv;
}

std::optional<Bytes> AESEncryption::encryptDataHX(const Bytes& plain, const std::string& keyText) {
  auto key = pageKey(keyText);
  if (!key) return std::nullopt;
  const size_t n = plain.size();
  // The frame is sized before any encryption. For n = 20 it is 37 zero bytes, and push_back adds
  // 12, giving 38 bytes; the single chunk's 32-byte cipher then fills indices 1 to 32.
  Bytes page(n + 17, 0);
  page.push_back(static_cast<uint8_t>(16 - n % 16));
  // Every chunk restarts from the same IV. The last chunk's cipher, at most its length plus 16,
  // ends no later than index n + 16, so it stays inside the zeroed frame.
  for (size_t offset = 0; offset < n; offset += kChunkSize) {
    size_t length = std::min(kChunkSize, n - offset);
    auto cipher = AesCipher::encrypt256Cbc(*key, pageIv(), std::span(plain).subspan(offset, length));
    if (!cipher) return std::nullopt;
    // A full chunk's padding block is overwritten by the next chunk.
    std::copy(cipher->begin(), cipher->end(), page.begin() + static_cast<std::ptrdiff_t>(1 + offset));
  }
  return page;
}

}  // namespace quorlane
