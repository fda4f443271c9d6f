#include "connectivity/senders/StarMicronCommunication.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/kits/star/StarPort.h"

namespace quorlane {

namespace {
// A printer that takes no byte for this long fails the page.
constexpr auto kWriteLimit = std::chrono::seconds(30);
constexpr uint32_t kEndCheckedBlockMillis = 30000;
constexpr int kStatusLevel = 2;
}  // namespace

std::optional<std::string> StarMicronCommunication::sendCommands(const std::vector<uint8_t>& commands,
                                                                const std::string& portName,
                                                                const std::string& portSettings,
                                                                int64_t timeoutMillis) {
  const auto timeout = uint32_t(std::clamp<int64_t>(timeoutMillis, 0, std::numeric_limits<uint32_t>::max()));
  // The port is released when it goes out of scope, whatever happens.
  auto port = star::Port::getPort(portName, portSettings, timeout);
  if (!port) return kFailToOpenPort;

  star::PrinterStatus status;
  if (!port->beginCheckedBlock(status, kStatusLevel) || status.offline == 1) return kOfflineBefore;

  // The limit counts from the last bytes the printer took, so a slow
  // printer that keeps reading gets the whole page.
  auto lastWritten = std::chrono::steady_clock::now();
  const auto length = uint32_t(std::min<size_t>(commands.size(), std::numeric_limits<uint32_t>::max()));
  uint32_t written = 0;
  while (written < length && !port->failed()) {
    const uint32_t n = port->writePort(commands.data(), written, length - written);
    const auto now = std::chrono::steady_clock::now();
    if (n > 0) lastWritten = now;
    written += n;
    if (now - lastWritten >= kWriteLimit) break;
  }
  if (written < length) return kWriteTimedOut;

  port->setEndCheckedBlockTimeoutMillis(kEndCheckedBlockMillis);
  if (!port->endCheckedBlock(status, kStatusLevel) || status.offline == 1) return kOfflineAfter;
  return std::nullopt;
}

}  // namespace quorlane
