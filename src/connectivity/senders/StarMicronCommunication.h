#pragma once
// Writes one command stream to a Star port inside a checked block: the
// printer's status is read before and after, and every step has a time
// limit (open, 30 s without a byte taken while writing, 30 s for the
// printer to finish). Blocking: the senders call it from a worker thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorlane {

class StarMicronCommunication {
 public:
  static constexpr const char* kFailToOpenPort = "Fail to Open Port";
  static constexpr const char* kOfflineBefore = "Printer is offline (BeginCheckedBlock)";
  static constexpr const char* kWriteTimedOut = "Write port timed out";
  static constexpr const char* kOfflineAfter = "Printer is offline (endCheckedBlock)";

  // None when every byte reached an online printer, else the failure text.
  // The port is opened for this call and always released.
  static std::optional<std::string> sendCommands(const std::vector<uint8_t>& commands, const std::string& portName,
                                                 const std::string& portSettings, int64_t timeoutMillis);
};

}  // namespace quorlane
