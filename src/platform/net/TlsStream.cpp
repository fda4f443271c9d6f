#include "platform/net/TlsStream.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace quorlane::net {

namespace {

std::string lastError(const char* fallback) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

bool isAddress(const std::string& host) {
  in_addr v4{};
  in6_addr v6{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

}  // namespace

TlsStream::TlsStream(int fd, const std::string& host, const std::string& caFile) {
  context_ = SSL_CTX_new(TLS_client_method());
  if (!context_) {
    error_ = lastError("cannot create a TLS context");
    return;
  }
  SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
  // The caller keeps what was not written and offers it again, maybe moved.
  SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_default_verify_paths(context_);
  if (!caFile.empty() && SSL_CTX_load_verify_locations(context_, caFile.c_str(), nullptr) != 1) {
    error_ = "cannot read the certificate authorities in " + caFile;
    ERR_clear_error();
    return;
  }
  ssl_ = SSL_new(context_);
  if (!ssl_ || SSL_set_fd(ssl_, fd) != 1) {
    error_ = lastError("cannot create a TLS session");
    return;
  }
  if (isAddress(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl_, host.c_str());
    SSL_set1_host(ssl_, host.c_str());
  }
}

TlsStream::~TlsStream() {
  if (ssl_) SSL_free(ssl_);
  if (context_) SSL_CTX_free(context_);
}

TlsStream::Status TlsStream::status(int result) {
  switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ:
      return Status::WantRead;
    case SSL_ERROR_WANT_WRITE:
      return Status::WantWrite;
    case SSL_ERROR_ZERO_RETURN:
      return Status::Closed;
    default: {
      long verify = SSL_get_verify_result(ssl_);
      if (verify != X509_V_OK) {
        error_ = std::string("The server's certificate is not trusted: ") +
                 X509_verify_cert_error_string(verify);
        ERR_clear_error();
      } else {
        error_ = lastError("The secure connection failed");
      }
      return Status::Failed;
    }
  }
}

TlsStream::Status TlsStream::handshake() {
  if (!ssl_) return Status::Failed;
  ERR_clear_error();
  int result = SSL_connect(ssl_);
  return result == 1 ? Status::Done : status(result);
}

TlsStream::Status TlsStream::read(std::vector<uint8_t>& into, size_t maxBytes) {
  if (!ssl_) return Status::Failed;
  size_t start = into.size();
  into.resize(start + maxBytes);
  size_t got = 0;
  ERR_clear_error();
  int result = SSL_read_ex(ssl_, into.data() + start, maxBytes, &got);
  into.resize(start + (result == 1 ? got : 0));
  return result == 1 ? Status::Done : status(0);
}

TlsStream::Status TlsStream::write(std::span<const uint8_t> bytes, size_t& written) {
  written = 0;
  if (!ssl_) return Status::Failed;
  ERR_clear_error();
  int result = SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written);
  return result == 1 ? Status::Done : status(0);
}

bool TlsStream::pending() const { return ssl_ && SSL_pending(ssl_) > 0; }

}  // namespace quorlane::net
