#pragma once
// The page cipher of the online service's "AES0" format: the page is cut into
// 16384-byte chunks, each encrypted on its own with AES-256-CBC under the
// same key and IV; only the last chunk keeps its padding block. The result
// is framed as
//   0 | cipher stream | zero bytes up to n + 17 | 16 - (n mod 16)
// so a page of n bytes becomes n + 18 bytes.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/security/AesCipher.h"

namespace quorlane {

class AESEncryption {
 public:
  static constexpr size_t kChunkSize = 16384;

  // The encrypted page; none when the cipher fails. The key is Base64 text
  // whose first 32 bytes are used (missing bytes are 0xCC); none when the
  // text is not Base64.
  static std::optional<Bytes> encryptDataHX(const Bytes& plain, const std::string& key);

  // The AES key of a Base64 key text, and the IV every chunk starts from.
  static std::optional<security::AesCipher::Key> pageKey(const std::string& text);
  static security::AesCipher::Iv pageIv();
};

}  // namespace quorlane
