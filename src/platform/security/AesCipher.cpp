/*
 * Runs AES-256-CBC through one OpenSSL EVP context per call. Encryption and decryption share one
 * helper and differ only in the direction flag.
 */
#include "platform/security/AesCipher.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace quorlane::security {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<std::vector<uint8_t>> run(bool encrypt, const AesCipher::Key& key, const AesCipher::Iv& iv,
                                        std::span<const uint8_t> input) {
  // EVP takes int lengths, and the output adds up to one block, so larger inputs are refused.
  if (input.size() > static_cast<size_t>(INT_MAX) - 32) return std::nullopt;
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // Leaves room for one padding block. Encrypting 20 bytes writes 32, and encrypting 32 bytes
  // writes 48.
  std::vector<uint8_t> output(input.size() + 16);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), output.data() + written, &last) != 1) {
    return std::nullopt;
  }
  // Trims to the bytes actually written, which removes the padding after decryption.
  output.resize(static_cast<size_t>(written + last));
  return output;
}

}  // namespace

std::optional<std::vector<uint8_t>> AesCipher::encrypt256Cbc(const Key& key, const Iv& iv,
                                                             std::span<const uint8_t> plain) {
  return run(true, key, iv, plain);
}

std::optional<std::vector<uint8_t>> AesCipher::decrypt256Cbc(const Key& key, const Iv& iv,
                                                             std::span<const uint8_t> cipher) {
  return run(false, key, iv, cipher);
}

}  // namespace quorlane::security
