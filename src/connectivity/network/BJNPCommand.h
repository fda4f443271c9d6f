#pragma once
// One packet of the BJNP protocol, which carries every exchange with the
// printers that speak it, over UDP and TCP alike: a 16-byte header ("BJNP",
// device type, command code, error code, sequence number, session, payload
// length, all big-endian) and the payload.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorlane {

class BJNPCommand {
 public:
  static constexpr size_t kHeaderSize = 16;
  // Payloads larger than this are not BJNP: replies are small and data
  // blocks hold 4096 bytes.
  static constexpr uint32_t kMaxPayload = 65536;

  // Device types.
  static constexpr uint8_t kPrintRequest = 0x01;
  static constexpr uint8_t kReplyBit = 0x80;
  // Command codes.
  static constexpr uint8_t kUdpDiscover = 0x01;
  static constexpr uint8_t kUdpOpen = 0x10;
  static constexpr uint8_t kTcpClose = 0x11;
  static constexpr uint8_t kUdpGetStatus = 0x20;
  static constexpr uint8_t kTcpPrint = 0x21;
  static constexpr uint8_t kUdpGetId = 0x30;
  static constexpr uint8_t kUdpScanJob = 0x32;

  BJNPCommand() = default;

  static std::shared_ptr<BJNPCommand> newCommandOfType(uint8_t devType, uint8_t cmdCode, int16_t seqNo);
  static std::shared_ptr<BJNPCommand> newCommandWithData(std::vector<uint8_t> data, uint8_t devType, uint8_t cmdCode,
                                                         int16_t seqNo);
  // The packet at the start of `bytes`; null unless it begins with "BJNP",
  // holds a whole header and the whole payload the header announces.
  static std::shared_ptr<BJNPCommand> newCommandFromData(std::span<const uint8_t> bytes);
  // How many bytes the packet at the start of `bytes` takes; none until its
  // header is there, 0 when it is no BJNP packet.
  static std::optional<size_t> packetLength(std::span<const uint8_t> bytes);
  // The next number of the process-wide sequence: 1, 2, ... 0xFFFF, 1, ...
  static int16_t getSeqNo();

  std::vector<uint8_t> toPacket() const;
  // One line for logs.
  std::string toNString() const;

  uint8_t dev_type() const { return dev_type_; }
  void set_dev_type(uint8_t value) { dev_type_ = value; }
  uint8_t cmd_code() const { return cmd_code_; }
  void set_cmd_code(uint8_t value) { cmd_code_ = value; }
  int16_t error_code() const { return error_code_; }
  void set_error_code(int16_t value) { error_code_ = value; }
  int16_t seq_no() const { return seq_no_; }
  void set_seq_no(int16_t value) { seq_no_ = value; }
  int16_t session_id() const { return session_id_; }
  void set_session_id(int16_t value) { session_id_ = value; }
  const std::optional<std::vector<uint8_t>>& data() const { return data_; }
  void setData(std::optional<std::vector<uint8_t>> value) { data_ = std::move(value); }

  // The first four payload bytes as a big-endian number; none when shorter.
  std::optional<uint32_t> leadingNumber() const;
  // Whether this packet answers `request`: its device type with the reply
  // bit, and its sequence number.
  bool answers(const BJNPCommand& request) const;

 private:
  uint8_t dev_type_ = 0;
  uint8_t cmd_code_ = 0;
  int16_t error_code_ = 0;
  int16_t seq_no_ = 1;
  int16_t session_id_ = 0;
  std::optional<std::vector<uint8_t>> data_;
};

}  // namespace quorlane
