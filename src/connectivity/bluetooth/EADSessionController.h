#pragma once
// The one session with a Bluetooth accessory printer: it opens and closes
// the accessory's streams, queues bytes for the output and writes them as
// the accessory takes them, and collects what the accessory sends. The
// Bluetooth job sender writes printer commands through it as bytes, text or
// hex text. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/kits/accessory/Accessory.h"
#include "platform/kits/accessory/AccessorySession.h"

namespace quorlane {

class EADSessionController {
 public:
  static constexpr const char* kDataReceivedNotification = "EADSessionDataReceivedNotification";

  static std::shared_ptr<EADSessionController> sharedController();
  ~EADSessionController();

  void setupControllerForAccessory(std::shared_ptr<accessory::Accessory> accessory, std::string protocolString);
  // False, with a log line, when the accessory refuses a session.
  bool openSession();
  // Drops the session with every queued and unread byte.
  void closeSession();
  bool sessionIsOpen() const { return session_ != nullptr; }

  // Queues the bytes and writes what the accessory takes now.
  void writeData(const std::vector<uint8_t>& bytes);
  // The text in Windows-1252 with a terminating zero byte; text that has no
  // such form is dropped.
  static void writeString(const std::string& text);
  // Hex digit pairs to bytes, up to the first incomplete pair or non-digit.
  static void writeHex(const std::string& text);
  // The first `count` bytes read, taken out; none while fewer are buffered.
  std::optional<std::vector<uint8_t>> readData(size_t count);
  size_t readBytesAvailable() const { return readData_.size(); }

  // Calls `done(true)` once every queued byte went out, or `done(false)`
  // when the session closes or a write fails first (at once without a
  // session). A later call replaces an earlier one that has not run.
  void notifyWhenDrained(std::function<void(bool written)> done);

  // When the accessory last took bytes; the start of time before it did.
  Clock::TimePoint lastWritten() const { return lastWritten_; }

  const std::shared_ptr<accessory::Accessory>& accessory() const { return accessory_; }
  const std::string& protocolString() const { return protocolString_; }

  // Hex text as bytes (see writeHex); exposed for the senders' own checks.
  static std::vector<uint8_t> bytesFromHex(const std::string& text);
  // UTF-8 text in Windows-1252; none when a character has no such form.
  static std::optional<std::vector<uint8_t>> windows1252(const std::string& text);

 private:
  void streamEvent(accessory::StreamEvent event);
  void writePending();
  void readAvailable();
  void accessoryDidDisconnect();
  void reportDrained(bool written);

  std::shared_ptr<accessory::Accessory> accessory_;
  std::unique_ptr<accessory::AccessorySession> session_;
  std::string protocolString_;
  std::vector<uint8_t> writeData_;
  std::vector<uint8_t> readData_;
  std::function<void(bool)> drained_;
  Clock::TimePoint lastWritten_{};
};

}  // namespace quorlane
