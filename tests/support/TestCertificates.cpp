/*
 * Makes a CA and a localhost server certificate by running three openssl commands in order in a
 * temporary folder.
 */
#include "support/TestCertificates.h"

#include <cstdlib>

namespace quorlane::test {

TestCertificates::TestCertificates() {
  const std::string d = dir_.path().string();
  writeFile(dir_ / "server.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
  const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  const std::string commands[] = {
      "openssl req -x509 " + key + " -keyout " + d + "/ca.key -out " + d +
          "/ca.pem -days 2 -subj '/CN=Quorlane Test CA'",
      "openssl req " + key + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj '/CN=localhost'",
      "openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d + "/ca.key -CAcreateserial -out " +
          d + "/server.pem -days 2 -extfile " + d + "/server.ext",
  };
  for (const auto& command : commands) {
    // Output is appended to openssl.log so a failure can report it; the first failing command
    // skips the rest and leaves valid_ false.
    if (std::system((command + " >>" + d + "/openssl.log 2>&1").c_str()) != 0) {
      error_ = "openssl failed: " + readFile(dir_ / "openssl.log");
      return;
    }
  }
  valid_ = true;
}

}  // namespace quorlane::test
