// OpenSSL's two libraries are opened on their first use, not with the
// program: they are the largest to relocate of all it links, and a start
// needs them only once it talks TLS or encrypts (or the HTTP library, which
// links them too, has loaded them for its first request). Each
// entry point the program uses is defined here under OpenSSL's own name and
// forwards to the library. Without the libraries no TLS context or cipher
// can be made, and the log says which library is missing.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstdio>

#include "platform/foundation/LazyLibrary.h"

namespace {

// libssl opens libcrypto with it; each entry point is looked up in its own.
QUORLANE_LAZY_LIBRARY(cryptoLibrary, "libcrypto.so.3")
QUORLANE_LAZY_LIBRARY(sslLibrary, "libssl.so.3")

}  // namespace

#define QUORLANE_SSL_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(sslLibrary(), Result, name, missing, Params, Args)
#define QUORLANE_CRYPTO_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(cryptoLibrary(), Result, name, missing, Params, Args)

QUORLANE_SSL_FORWARD(const SSL_METHOD*, TLS_client_method, nullptr, (void), ())
QUORLANE_SSL_FORWARD(SSL_CTX*, SSL_CTX_new, nullptr, (const SSL_METHOD* method), (method))
QUORLANE_SSL_FORWARD(void, SSL_CTX_free, void(), (SSL_CTX * context), (context))
QUORLANE_SSL_FORWARD(long, SSL_CTX_ctrl, 0, (SSL_CTX * context, int command, long number, void* pointer),
                     (context, command, number, pointer))
QUORLANE_SSL_FORWARD(int, SSL_CTX_load_verify_locations, 0, (SSL_CTX * context, const char* file, const char* path),
                     (context, file, path))
QUORLANE_SSL_FORWARD(int, SSL_CTX_set_default_verify_paths, 0, (SSL_CTX * context), (context))
QUORLANE_SSL_FORWARD(void, SSL_CTX_set_verify, void(), (SSL_CTX * context, int mode, SSL_verify_cb callback),
                     (context, mode, callback))
QUORLANE_SSL_FORWARD(SSL*, SSL_new, nullptr, (SSL_CTX * context), (context))
QUORLANE_SSL_FORWARD(void, SSL_free, void(), (SSL * ssl), (ssl))
QUORLANE_SSL_FORWARD(long, SSL_ctrl, 0, (SSL * ssl, int command, long number, void* pointer),
                     (ssl, command, number, pointer))
QUORLANE_SSL_FORWARD(int, SSL_set_fd, 0, (SSL * ssl, int fd), (ssl, fd))
QUORLANE_SSL_FORWARD(int, SSL_set1_host, 0, (SSL * ssl, const char* host), (ssl, host))
QUORLANE_SSL_FORWARD(X509_VERIFY_PARAM*, SSL_get0_param, nullptr, (SSL * ssl), (ssl))
QUORLANE_SSL_FORWARD(int, SSL_connect, -1, (SSL * ssl), (ssl))
QUORLANE_SSL_FORWARD(long, SSL_get_verify_result, X509_V_ERR_UNSPECIFIED, (const SSL* ssl), (ssl))
QUORLANE_SSL_FORWARD(int, SSL_get_error, SSL_ERROR_SSL, (const SSL* ssl, int result), (ssl, result))
QUORLANE_SSL_FORWARD(int, SSL_pending, 0, (const SSL* ssl), (ssl))
QUORLANE_SSL_FORWARD(int, SSL_read_ex, 0, (SSL * ssl, void* buffer, size_t size, size_t* read),
                     (ssl, buffer, size, read))
QUORLANE_SSL_FORWARD(int, SSL_write_ex, 0, (SSL * ssl, const void* buffer, size_t size, size_t* written),
                     (ssl, buffer, size, written))

QUORLANE_CRYPTO_FORWARD(unsigned long, ERR_get_error, 0, (void), ())
QUORLANE_CRYPTO_FORWARD(void, ERR_clear_error, void(), (void), ())
QUORLANE_CRYPTO_FORWARD(void, ERR_error_string_n, (void)std::snprintf(text, length, "%s", cryptoLibrary().error().c_str()),
                        (unsigned long error, char* text, size_t length), (error, text, length))
QUORLANE_CRYPTO_FORWARD(const char*, X509_verify_cert_error_string, "certificate not checked", (long error), (error))
QUORLANE_CRYPTO_FORWARD(int, X509_VERIFY_PARAM_set1_ip_asc, 0, (X509_VERIFY_PARAM * param, const char* address),
                        (param, address))
QUORLANE_CRYPTO_FORWARD(int, RAND_bytes, 0, (unsigned char* bytes, int count), (bytes, count))
QUORLANE_CRYPTO_FORWARD(const EVP_CIPHER*, EVP_aes_256_cbc, nullptr, (void), ())
QUORLANE_CRYPTO_FORWARD(EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, nullptr, (void), ())
QUORLANE_CRYPTO_FORWARD(void, EVP_CIPHER_CTX_free, void(), (EVP_CIPHER_CTX * context), (context))
QUORLANE_CRYPTO_FORWARD(int, EVP_CipherInit_ex, 0,
                        (EVP_CIPHER_CTX * context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                         const unsigned char* iv, int encrypt),
                        (context, cipher, engine, key, iv, encrypt))
QUORLANE_CRYPTO_FORWARD(int, EVP_CipherUpdate, 0,
                        (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength, const unsigned char* in,
                         int inLength),
                        (context, out, outLength, in, inLength))
QUORLANE_CRYPTO_FORWARD(int, EVP_CipherFinal_ex, 0, (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength),
                        (context, out, outLength))

#undef QUORLANE_SSL_FORWARD
#undef QUORLANE_CRYPTO_FORWARD
