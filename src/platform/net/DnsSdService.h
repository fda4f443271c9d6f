#pragma once
// One DNS-SD service instance found by a browser, and its resolution into a
// host, a port, socket addresses and TXT record data.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"

namespace quorlane::net {

// A resolved socket address.
struct SocketAddress {
  int family = 0;    // AF_INET or AF_INET6
  std::string host;  // numeric text form
  uint16_t port = 0;
};

class DnsSdService;

class DnsSdServiceDelegate {
 public:
  virtual ~DnsSdServiceDelegate() = default;
  virtual void netServiceDidResolveAddress(DnsSdService& service) = 0;
  virtual void netService_didNotResolve(DnsSdService& service, int errorCode) = 0;
};

class DnsSdService {
 public:
  DnsSdService(std::string name, std::string type, std::string domain)
      : name_(std::move(name)), type_(std::move(type)), domain_(std::move(domain)) {}
  virtual ~DnsSdService() = default;

  const std::string& name() const { return name_; }
  const std::string& type() const { return type_; }
  const std::string& domain() const { return domain_; }
  // Filled by a successful resolution.
  const std::string& hostName() const { return hostName_; }
  uint16_t port() const { return port_; }
  const std::vector<SocketAddress>& addresses() const { return addresses_; }
  // DNS wire form: length-prefixed "key=value" strings.
  const std::vector<uint8_t>& txtRecordData() const { return txtRecordData_; }

  void setDelegate(std::weak_ptr<DnsSdServiceDelegate> delegate) { delegate_ = std::move(delegate); }
  // Resolves; the delegate hears the outcome on the main thread, a failure
  // also when `timeout` of Clock time passes first.
  virtual void resolveWithTimeout(Clock::Duration timeout) = 0;
  // Abandons a resolution in progress; its outcome is never reported.
  virtual void stop() = 0;

 protected:
  std::shared_ptr<DnsSdServiceDelegate> delegate() const { return delegate_.lock(); }
  void setResolved(std::string hostName, uint16_t port, std::vector<SocketAddress> addresses,
                   std::vector<uint8_t> txtRecordData) {
    hostName_ = std::move(hostName);
    port_ = port;
    addresses_ = std::move(addresses);
    txtRecordData_ = std::move(txtRecordData);
  }

 private:
  std::string name_, type_, domain_;
  std::string hostName_;
  uint16_t port_ = 0;
  std::vector<SocketAddress> addresses_;
  std::vector<uint8_t> txtRecordData_;
  std::weak_ptr<DnsSdServiceDelegate> delegate_;
};

}  // namespace quorlane::net
