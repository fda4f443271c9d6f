#pragma once
// A printer that speaks Web Services on Devices, on 127.0.0.1: it answers a
// WS-Discovery Probe over UDP with a ProbeMatch pointing at its HTTP server,
// whose "/device" answers the metadata Get and whose "/print" is a WS-Print
// service that hands out job identifiers, keeps the uploaded documents and
// takes CancelJob. Like a printer, it serves several connections at once.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeHttpServer.h"

namespace quorlane::test {

struct FakeWsdOptions {
  std::string manufacturer = "EPSON";
  std::string model = "ET-2750 Series";
  int createStatus = 200;
  bool createFault = false;
  bool createWithoutJobId = false;
  int uploadStatus = 200;
  int cancelStatus = 200;
  // How long its HTTP server waits for more of a request.
  std::chrono::milliseconds patience = std::chrono::seconds(5);
};

class FakeWsdPrinter {
 public:
  FakeWsdPrinter() : FakeWsdPrinter(FakeWsdOptions{}) {}
  explicit FakeWsdPrinter(FakeWsdOptions options)
      : options_(std::move(options)),
        http_([this](const FakeHttpRequest& request) { return answer(request); }, std::nullopt, true) {
    udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(udp_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(udp_, reinterpret_cast<sockaddr*>(&address), &length);
    udpPort_ = ntohs(address.sin_port);
    http_.setPatience(options_.patience);
    thread_ = std::thread([this] { serveUdp(); });
  }
  ~FakeWsdPrinter() {
    stopping_ = true;
    thread_.join();
    ::close(udp_);
    for (int sender : senders_) ::close(sender);
  }

  uint16_t udpPort() const { return udpPort_; }
  std::string printServiceUrl() const { return "http://" + http_.address() + "/print"; }
  // The print service address its metadata names from now on, when the
  // service is reached another way (through a slow link, say).
  void advertiseServiceAt(std::string url) {
    std::lock_guard lock(mutex_);
    advertisedService_ = std::move(url);
  }
  std::vector<FakeHttpRequest> requests() const { return http_.requests(); }
  // The job identifiers CancelJob was asked for, in order.
  std::vector<std::string> cancelledJobs() const {
    std::vector<std::string> ids;
    for (const auto& request : requests()) {
      const auto& body = request.body;
      const auto start = body.find("<wprt:JobId>");
      const auto end = body.find("</wprt:JobId>");
      if (body.find("CancelJobRequest") == std::string::npos || start == std::string::npos || end < start) continue;
      ids.push_back(body.substr(start + 12, end - start - 12));
    }
    return ids;
  }
  int probes() const { return probes_.load(); }
  // From now on each ProbeMatch leaves from a new UDP port, as some
  // printers' answers do.
  void answerFromNewPorts() { newPorts_ = true; }
  // CancelJob is answered only once released, as a busy printer answers late.
  void holdCancel() { cancelHeld_ = true; }
  void releaseCancel() { cancelHeld_ = false; }

  static std::string soap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\" "
           "xmlns:mex=\"http://schemas.xmlsoap.org/ws/2004/09/mex\" "
           "xmlns:wprt=\"http://schemas.microsoft.com/windows/2006/08/wdp/print\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
  }

 private:
  void serveUdp() {
    while (!stopping_) {
      pollfd p{udp_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[8192];
      sockaddr_in from{};
      socklen_t length = sizeof(from);
      ssize_t got = ::recvfrom(udp_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (got <= 0 || std::string(buffer, size_t(got)).find("wsd:Probe") == std::string::npos) continue;
      ++probes_;
      const std::string match = soap(
          "<wsd:ProbeMatches><wsd:ProbeMatch><wsa:EndpointReference><wsa:Address>urn:uuid:printer-1"
          "</wsa:Address></wsa:EndpointReference><wsd:Types>wsdp:Device</wsd:Types><wsd:XAddrs>"
          "http://[fe80::1]:80/device http://" + http_.address() + "/device</wsd:XAddrs></wsd:ProbeMatch>"
          "</wsd:ProbeMatches>");
      int sender = udp_;
      if (newPorts_) {
        sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(sender, reinterpret_cast<sockaddr*>(&own), sizeof(own));
      }
      ::sendto(sender, match.data(), match.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
      // Kept open, so the next answer cannot get this port again.
      if (sender != udp_) senders_.push_back(sender);
    }
  }

  FakeHttpResponse answer(const FakeHttpRequest& request) {
    FakeHttpResponse response;
    response.contentType = "application/soap+xml";
    if (request.path() == "/device") {
      response.body = soap(
          "<mex:Metadata><mex:MetadataSection Dialect=\"http://schemas.xmlsoap.org/ws/2006/02/devprof/ThisModel\">"
          "<wsdp:ThisModel><wsdp:Manufacturer>" + options_.manufacturer + "</wsdp:Manufacturer><wsdp:ModelName>" +
          options_.model + "</wsdp:ModelName></wsdp:ThisModel></mex:MetadataSection>"
          "<mex:MetadataSection Dialect=\"http://schemas.xmlsoap.org/ws/2006/02/devprof/Relationship\">"
          "<wsdp:Relationship><wsdp:Hosted><wsa:EndpointReference><wsa:Address>" + advertisedService() +
          "</wsa:Address></wsa:EndpointReference><wsdp:Types>wprt:PrinterServiceType</wsdp:Types></wsdp:Hosted>"
          "</wsdp:Relationship></mex:MetadataSection></mex:Metadata>");
      return response;
    }
    const bool upload = request.header("Content-Type").value_or("").find("multipart/related") == 0;
    if (upload) {
      response.status = options_.uploadStatus;
      response.body = soap("<wprt:SendDocumentResponse/>");
      return response;
    }
    if (request.body.find("CancelJobRequest") != std::string::npos) {
      while (cancelHeld_ && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      response.status = options_.cancelStatus;
      response.body = options_.cancelStatus == 200
                          ? soap("<wprt:CancelJobResponse/>")
                          : soap("<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code></soap:Fault>");
      return response;
    }
    response.status = options_.createStatus;
    if (options_.createFault) {
      response.body = soap("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code></soap:Fault>");
    } else if (options_.createWithoutJobId) {
      response.body = soap("<wprt:CreatePrintJobResponse/>");
    } else {
      response.body = soap("<wprt:CreatePrintJobResponse><wprt:JobId>42</wprt:JobId></wprt:CreatePrintJobResponse>");
    }
    return response;
  }

  std::string advertisedService() {
    std::lock_guard lock(mutex_);
    return advertisedService_.empty() ? printServiceUrl() : advertisedService_;
  }

  FakeWsdOptions options_;
  std::mutex mutex_;
  std::string advertisedService_;
  FakeHttpServer http_;
  int udp_ = -1;
  uint16_t udpPort_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> probes_{0};
  std::atomic<bool> newPorts_{false};
  std::vector<int> senders_;  // the UDP thread's
  std::atomic<bool> cancelHeld_{false};
  std::thread thread_;
};

}  // namespace quorlane::test
