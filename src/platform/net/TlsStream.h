#pragma once
// TLS over a connected non-blocking socket (OpenSSL 3): TLS 1.2 or later,
// the server name sent for names, the certificate checked against the
// system's authorities plus an optional extra PEM file, and the host name
// (or address) checked against the certificate. The caller drives it from
// its own readiness events; nothing here blocks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace quorlane::net {

class TlsStream {
 public:
  // What an operation needs before it can go on.
  enum class Status { Done, WantRead, WantWrite, Closed, Failed };

  // `caFile`: authorities trusted besides the system's (empty: none).
  TlsStream(int fd, const std::string& host, const std::string& caFile);
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // Set-up errors (no context, bad CA file) show before any handshake.
  const std::string& error() const { return error_; }

  Status handshake();
  // Appends what one read delivered to `into`.
  Status read(std::vector<uint8_t>& into, size_t maxBytes);
  // Writes a prefix of `bytes`; `written` says how much.
  Status write(std::span<const uint8_t> bytes, size_t& written);
  // Whether decrypted bytes wait inside the stream (no socket event will say so).
  bool pending() const;

 private:
  Status status(int result);

  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string error_;
};

}  // namespace quorlane::net
