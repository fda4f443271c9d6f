/*
 * Builds, parses and describes BJNP packets. newCommandOfType and newCommandWithData fill in the
 * fields for sending, and toPacket lays out the 16-byte header followed by the payload.
 * packetLength tells a stream reader how many bytes to wait for, and newCommandFromData rebuilds a
 * packet from received bytes. answers pairs a reply with its request by device type and sequence
 * number.
 */
#include "connectivity/network/BJNPCommand.h"

#include <fmt/format.h>

#include <atomic>
#include <cstring>

namespace quorlane {

namespace {

constexpr uint8_t kMagic[4] = {'B', 'J', 'N', 'P'};

uint16_t read16(std::span<const uint8_t> bytes, size_t at) { return uint16_t(bytes[at] << 8 | bytes[at + 1]); }

uint32_t read32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

void append16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

std::string devTypeName(uint8_t type) {
  switch (type) {
    case 0x01: return "BJNP_CMD_PRINT ";
    case 0x02: return "BJNP_CMD_SCAN ";
    case 0x11: return "BJNP_CMD_TCP_CLOSE ";
    case 0x82: return "BJNP_RES_SCAN ";
    default: return fmt::format("unknown {} ", type);
  }
}

std::string cmdCodeName(uint8_t code) {
  switch (code) {
    case BJNPCommand::kUdpDiscover: return "BJNP_CMD_UDP_DISCOVER ";
    case BJNPCommand::kUdpOpen: return "BJNP_CMD_UDP_OPEN ";
    case BJNPCommand::kTcpClose: return "BJNP_CMD_TCP_CLOSE ";
    case BJNPCommand::kUdpGetStatus: return "BJNP_CMD_UDP_GET_STATUS ";
    case BJNPCommand::kTcpPrint: return "BJNP_CMD_TCP_PRINT ";
    case BJNPCommand::kUdpGetId: return "BJNP_CMD_UDP_GET_ID ";
    case BJNPCommand::kUdpScanJob: return "BJNP_CMD_UDP_SCAN_JOB ";
    default: return fmt::format("unknown {} ", code);
  }
}

}  // namespace

std::shared_ptr<BJNPCommand> BJNPCommand::newCommandOfType(uint8_t devType, uint8_t cmdCode, int16_t seqNo) {
  auto command = std::make_shared<BJNPCommand>();
  command->dev_type_ = devType;
  command->cmd_code_ = cmdCode;
  command->seq_no_ = seqNo;
  return command;
}

std::shared_ptr<BJNPCommand> BJNPCommand::newCommandWithData(std::vector<uint8_t> data, uint8_t devType,
                                                             uint8_t cmdCode, int16_t seqNo) {
  auto command = newCommandOfType(devType, cmdCode, seqNo);
  command->data_ = std::move(data);
  return command;
}

std::optional<size_t> BJNPCommand::packetLength(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;  // nothing to compare, and no pointer to compare from
  // With 1 to 15 bytes, only the part of the magic that is present gets compared: "BJ" may still
  // grow into a packet (none), while "BX" cannot (0).
  if (bytes.size() < kHeaderSize) {
    // Enough bytes to tell that no magic is coming answer 0 at once.
    return std::memcmp(bytes.data(), kMagic, std::min(bytes.size(), sizeof(kMagic))) == 0 ? std::nullopt
                                                                                            : std::optional<size_t>(0);
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return 0;
  // The payload length sits in bytes 12 to 15; for example, 00 00 00 04 gives a 20-byte packet.
  const uint32_t payload = read32(bytes, 12);
  // An oversized length is treated as not BJNP, rather than as a packet still arriving.
  if (payload > kMaxPayload) return 0;
  return kHeaderSize + payload;
}

std::shared_ptr<BJNPCommand> BJNPCommand::newCommandFromData(std::span<const uint8_t> bytes) {
  auto length = packetLength(bytes);
  // packetLength has vouched for the magic and the full length, so the fixed offsets below stay in
  // range. A packet without payload gets an empty vector, not none.
  if (!length || *length == 0 || *length > bytes.size()) return nullptr;
  auto command = std::make_shared<BJNPCommand>();
  command->dev_type_ = bytes[4];
  command->cmd_code_ = bytes[5];
  command->error_code_ = int16_t(read16(bytes, 6));
  command->seq_no_ = int16_t(read16(bytes, 8));
  command->session_id_ = int16_t(read16(bytes, 10));
  command->data_ = std::vector<uint8_t>(bytes.begin() + kHeaderSize, bytes.begin() + long(*length));
  return command;
}

int16_t BJNPCommand::getSeqNo() {
  static std::atomic<uint16_t> counter{0};
  uint16_t current = counter.load();
  uint16_t next;
  do {
    // Zero is skipped, so after 0xFFFF the counter goes to 1. A failed compare-exchange reloads
    // current, so concurrent callers each get a different number. Values above 0x7FFF come out
    // negative as int16_t.
    next = current == 0xFFFF ? 1 : uint16_t(current + 1);
  } while (!counter.compare_exchange_weak(current, next));
  return int16_t(next);
}

std::vector<uint8_t> BJNPCommand::toPacket() const {
  // A packet without data announces length 0; the 32-bit length goes out as two big-endian halves,
  // high half first.
  const uint32_t length = data_ ? uint32_t(data_->size()) : 0;
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  out.reserve(kHeaderSize + length);
  out.push_back(dev_type_);
  out.push_back(cmd_code_);
  append16(out, uint16_t(error_code_));
  append16(out, uint16_t(seq_no_));
  append16(out, uint16_t(session_id_));
  append16(out, uint16_t(length >> 16));
  append16(out, uint16_t(length));
  if (data_) out.insert(out.end(), data_->begin(), data_->end());
  return out;
}

std::string BJNPCommand::toNString() const {
  return fmt::format("_dev_type: {} _cmd_code: {} seq_no {}  error_code {}  Data length: {} ", devTypeName(dev_type_),
                     cmdCodeName(cmd_code_), seq_no_, error_code_, data_ ? fmt::format("{} ", data_->size()) : "0 ");
}

std::optional<uint32_t> BJNPCommand::leadingNumber() const {
  if (!data_ || data_->size() < 4) return std::nullopt;
  return read32(*data_, 0);
}

bool BJNPCommand::answers(const BJNPCommand& request) const {
  // A reply carries the request's device type with bit 0x80 set. For example, a request of type
  // 0x01 is answered by 0x81 with the same sequence number.
  return dev_type_ == (request.dev_type_ | kReplyBit) && seq_no_ == request.seq_no_;
}

}  // namespace quorlane
