#pragma once
// A throw-away certificate authority and a server certificate it signed for
// "localhost" and 127.0.0.1, made with the openssl tool in a temporary
// folder. Clients trust the CA file; nothing turns verification off.

#include <filesystem>
#include <memory>
#include <string>

#include "support/FakeHttpServer.h"
#include "support/TempDir.h"

namespace quorlane::test {

class TestCertificates {
 public:
  TestCertificates();
  // False when the openssl tool failed; error() says why.
  bool valid() const { return valid_; }
  const std::string& error() const { return error_; }

  std::filesystem::path caFile() const { return dir_ / "ca.pem"; }
  TlsIdentity serverIdentity() const { return {(dir_ / "server.pem").string(), (dir_ / "server.key").string()}; }

 private:
  TempDir dir_{"test-ca"};
  bool valid_ = false;
  std::string error_;
};

}  // namespace quorlane::test
