/*
 * Runs the one shared accessory session that carries printer bytes. setupControllerForAccessory
 * picks the accessory and protocol, and openSession starts the session and flushes what was
 * queued. writeData appends to a queue that writePending sends as the accessory takes space, and
 * incoming bytes collect in a buffer read through readData. A drain callback set by
 * notifyWhenDrained is called once: true when the queue empties, false on a write error or a
 * closed session. A disconnect closes the session and marks only that accessory's printer offline.
 */
#include "connectivity/bluetooth/EADSessionController.h"

#include <glib.h>

#include <utility>

#include "connectivity/bluetooth/BluetoothScanner.h"
#include "core/Globals.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"

namespace quorlane {

namespace {
constexpr size_t kReadChunk = 128;

// Returns the value of one hexadecimal digit in either case, or -1 for any other character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::shared_ptr<EADSessionController> EADSessionController::sharedController() {
  // The pointer is allocated and never deleted, so the shared controller is not destroyed at exit.
  static auto* shared = new std::shared_ptr<EADSessionController>(std::make_shared<EADSessionController>());
  return *shared;
}

// Closing on destruction also calls a pending drain callback with false.
EADSessionController::~EADSessionController() { closeSession(); }

void EADSessionController::setupControllerForAccessory(std::shared_ptr<accessory::Accessory> accessory,
                                                       std::string protocolString) {
  accessory_ = std::move(accessory);
  protocolString_ = std::move(protocolString);
}

bool EADSessionController::openSession() {
  // Bytes queued meanwhile go out once the new session takes them.
  session_.reset();
  accessory::AccessorySession::Delegate delegate;
  delegate.streamEvent = [this](accessory::StreamEvent event) { streamEvent(event); };
  delegate.accessoryDidDisconnect = [this] { accessoryDidDisconnect(); };
  session_ = accessory::AccessorySession::open(accessory_, protocolString_, std::move(delegate));
  // On failure session_ stays null: later writes only queue, and notifyWhenDrained reports false.
  if (!session_) {
    QLOG_ERROR("creating session failed");
    return false;
  }
  // Bytes queued while no session was open are sent now.
  writePending();
  return true;
}

void EADSessionController::closeSession() {
  // Both buffers are dropped with the session, then a waiting drain callback is called with false.
  session_.reset();
  writeData_.clear();
  readData_.clear();
  reportDrained(false);
}

void EADSessionController::notifyWhenDrained(std::function<void(bool)> done) {
  // A callback set earlier and not yet called is replaced and is never called.
  drained_ = std::move(done);
  if (!session_) {
    reportDrained(false);
  } else if (writeData_.empty()) {
    reportDrained(true);
  }
}

void EADSessionController::reportDrained(bool written) {
  // std::exchange clears the slot before the call, so each callback runs at most once, even if it
  // sets a new one.
  if (auto done = std::exchange(drained_, nullptr)) done(written);
}

void EADSessionController::streamEvent(accessory::StreamEvent event) {
  if (event == accessory::StreamEvent::HasSpaceAvailable) {
    // Every other event is taken as bytes to read.
    writePending();
  } else {
    readAvailable();
  }
}

void EADSessionController::writeData(const std::vector<uint8_t>& bytes) {
  writeData_.insert(writeData_.end(), bytes.begin(), bytes.end());
  writePending();
}

void EADSessionController::writePending() {
  if (!session_) return;
  bool failed = false;
  while (!writeData_.empty() && session_->hasSpaceAvailable()) {
    // Partial writes are normal: the n bytes sent leave the queue and the rest stays at its front.
    // Example: with 300 queued and 128 taken, 172 remain for the next pass.
    const ssize_t n = session_->write(writeData_.data(), writeData_.size());
    if (n < 0) {
      // The bytes stay queued for the next time the accessory takes some.
      QLOG_ERROR("EADSessionController write error");
      failed = true;
      break;
    }
    // Zero bytes taken ends the pass; the next space event resumes it.
    if (n == 0) break;
    writeData_.erase(writeData_.begin(), writeData_.begin() + n);
    lastWritten_ = Clock::current().now();
  }
  // The rest goes out when the accessory takes bytes again.
  session_->setWantsSpace(!writeData_.empty());
  // The callback is reported only when the queue emptied or a write failed, never while bytes
  // still wait for space.
  if (failed || writeData_.empty()) reportDrained(!failed);
}

void EADSessionController::readAvailable() {
  if (!session_) return;
  uint8_t chunk[kReadChunk];
  while (session_->hasBytesAvailable()) {
    const ssize_t n = session_->read(chunk, sizeof chunk);
    // A read of zero or an error ends the pass; what was read so far stays buffered.
    if (n <= 0) break;
    readData_.insert(readData_.end(), chunk, chunk + n);
  }
  // The notification is posted after every read pass, even one that read nothing, with this
  // controller as its object.
  NotificationCenter::defaultCenter().post(kDataReceivedNotification, this);
}

std::optional<std::vector<uint8_t>> EADSessionController::readData(size_t count) {
  // All or nothing: with fewer than count bytes buffered, the buffer is left untouched; a count of
  // 0 gives an empty vector.
  if (readData_.size() < count) return std::nullopt;
  std::vector<uint8_t> taken(readData_.begin(), readData_.begin() + std::ptrdiff_t(count));
  readData_.erase(readData_.begin(), readData_.begin() + std::ptrdiff_t(count));
  return taken;
}

void EADSessionController::accessoryDidDisconnect() {
  auto gone = accessory_;
  closeSession();
  // Only the printer of this accessory goes offline; a printer selected on
  // another transport is left alone.
  auto scanner = globals().bluetoothScanner;
  // The scanner matches the accessory, by object or by name, to the identity made at the last
  // scan.
  auto printerId = scanner && gone ? scanner->printerIdForAccessory(*gone) : std::nullopt;
  if (!printerId) return;
  auto ofAccessory = [&](const HXPrinter& printer) {
    // publicId and printerId are both optionals and are compared as such.
    return printer.type() == HXPrinter::kTypeBluetooth && printer.publicId() == printerId;
  };
  if (auto list = globals().printerList) {
    for (const auto& printer : list->printers()) {
      if (ofAccessory(*printer)) printer->setOnline(false);
    }
  }
  auto current = globals().currentPrinter;
  // The current printer is checked and marked on its own as well.
  if (current && ofAccessory(*current)) current->setOnline(false);
}

std::vector<uint8_t> EADSessionController::bytesFromHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  // Digits are read in pairs: "1b40" gives {0x1B, 0x40}. The first pair with a non-hex digit ends
  // the result, and an odd last digit is dropped.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(uint8_t(high << 4 | low));
  }
  return bytes;
}

std::optional<std::vector<uint8_t>> EADSessionController::windows1252(const std::string& text) {
  gsize written = 0;
  GError* error = nullptr;
  // A character with no Windows-1252 form makes g_convert return null, which gives nullopt here.
  gchar* converted = g_convert(text.data(), gssize(text.size()), "WINDOWS-1252", "UTF-8", nullptr, &written, &error);
  if (!converted) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  // written does not count the terminator that g_convert adds.
  std::vector<uint8_t> bytes(converted, converted + written);
  g_free(converted);
  return bytes;
}

void EADSessionController::writeString(const std::string& text) {
  auto bytes = windows1252(text);
  if (!bytes) {
    QLOG_WARN("text not written: it has no Windows-1252 form");
    return;
  }
  // A zero byte ends every string sent.
  bytes->push_back(0);
  // The bytes go into the shared controller's queue.
  sharedController()->writeData(*bytes);
}

// Invalid hex sends only the pairs before it, which may be nothing.
void EADSessionController::writeHex(const std::string& text) { sharedController()->writeData(bytesFromHex(text)); }

}  // namespace quorlane
