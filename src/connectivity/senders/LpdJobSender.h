#pragma once
// The sender of Wi-Fi printers spoken to by the line printer daemon protocol.
// Every page of every copy becomes an LPD job of its own on a connection of
// its own, to the queue the printer names (else "lp"). A page is first
// converted into a spool file, so the data file can be announced with its
// real length; every step must be acknowledged with a single zero byte.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "connectivity/network/SocketConnection.h"
#include "connectivity/senders/WiFiJobSender.h"

namespace quorlane {

class SpoolConnection;

class LpdJobSender : public WiFiJobSender {
 public:
  // The control file of every job.
  static const std::string kControlFile;
  static constexpr size_t kMaxQueueName = 61;
  // The queue of a printer that names none of its own.
  static constexpr const char* kDefaultQueue = "lp";

  // The command that opens a job on `queue`; none for a name the protocol
  // cannot carry (empty, too long, or holding a control character).
  static std::optional<std::vector<uint8_t>> receiveJobCommand(const std::string& queue);

 protected:
  const char* className() const override { return "LpdJobSender"; }
  // Nothing is opened for the whole job.
  void openConnection(std::function<void()> opened) override;
  void performBackgroundPost(const gfx::Image& image) override;
  // The exchange of one page whose data waits in `spool`; none on success.
  std::optional<std::string> sendUsingLPD(SpoolConnection& spool);
  std::string queueName() const;
  // Writes the bytes and answers whether the printer acknowledged them
  // within 5 seconds of taking the last one.
  bool lpdWriteAndCheck(std::span<const uint8_t> bytes);
  // Whether the printer's answer is the acknowledgement.
  static bool acknowledged(const std::optional<std::vector<uint8_t>>& answer);
};

}  // namespace quorlane
