#pragma once
// A port to a Star printer, opened by name: "TCP:host" (port 9100, or
// QUORLANE_STAR_PORT; or "TCP:host:port") or "BT:name" for a paired Bluetooth printer of the
// accessories folder. A port opens only when the printer answers a status
// request (ESC ACK SOH, answered by an automatic status block whose third
// byte carries the offline flag in bit 3), so a listener that takes bytes
// but says nothing is not taken for a Star printer. Blocking, with the time
// limits given; use it from a worker thread.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::star {

struct PrinterStatus {
  // 1 while the printer is offline (cover open, paper out, ...).
  uint8_t offline = 0;
  uint8_t coverOpen = 0;
  std::vector<uint8_t> raw;
};

// "ModelName" and "FirmwareVersion" of the printer.
using FirmwareInformation = std::map<std::string, std::string>;

class Port {
 public:
  // The port of "TCP:host".
  static uint16_t defaultTcpPort();

  // None when the name is not understood, the printer cannot be reached or
  // it gives no status within `timeoutMillis`.
  static std::unique_ptr<Port> getPort(const std::string& portName, const std::string& portSettings,
                                       uint32_t timeoutMillis);
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  const std::string& portName() const { return portName_; }
  const std::string& portSettings() const { return portSettings_; }

  // Reads the status before a block of writes; false when the printer did
  // not answer.
  bool beginCheckedBlock(PrinterStatus& status, int level);
  // Writes what the printer takes within a short wait; the count written,
  // 0 when it took nothing.
  uint32_t writePort(const uint8_t* bytes, uint32_t offset, uint32_t count);
  // Whether the connection failed; nothing more can be written.
  bool failed() const { return failed_; }
  void setEndCheckedBlockTimeoutMillis(uint32_t millis) { endTimeout_ = std::chrono::milliseconds(millis); }
  // Reads the status after the block, waiting up to the end time limit.
  bool endCheckedBlock(PrinterStatus& status, int level);
  // Asks the printer for its model and firmware version; empty when it
  // gives no answer within the port's time limit.
  FirmwareInformation getFirmwareInformation();
  // The printer's answer "MODEL VerX.Y" (up to its line end) taken apart.
  static FirmwareInformation parseFirmwareInformation(const std::string& answer);

 private:
  Port(int fd, std::string name, std::string settings, std::chrono::milliseconds timeout);
  bool readStatus(PrinterStatus& status, std::chrono::milliseconds limit);
  // Drops what the printer said unasked, then sends a request.
  bool sendRequest(const uint8_t* request, size_t size, std::chrono::steady_clock::time_point deadline);

  int fd_;
  std::string portName_;
  std::string portSettings_;
  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds endTimeout_;
  bool failed_ = false;
};

}  // namespace quorlane::star
