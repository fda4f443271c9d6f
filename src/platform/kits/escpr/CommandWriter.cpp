/*
 * Builds each command into the reused frame_ buffer and passes it to the output function in one
 * call, with raster data, when present, following as a second call. An output that keeps the span
 * past the call sees it overwritten by the next command.
 */
#include "platform/kits/escpr/CommandWriter.h"

namespace quorlane::escpr {

namespace {

constexpr uint8_t kEsc = 0x1B;

void append(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

void CommandWriter::putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  // Writes the low `bytes` bytes, most significant first: 0x01020304 with 4 gives 01 02 03 04, and
  // with 2 gives 03 04.
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void CommandWriter::leavePacketMode() {
  frame_.assign({0x00, 0x00, 0x00, kEsc, 0x01});
  append(frame_, "@EJL 1284.4\n@EJL     \n");
  send(frame_);
}

void CommandWriter::reset() {
  frame_.assign({kEsc, '@'});
  send(frame_);
}

void CommandWriter::remote(std::initializer_list<RemoteCommand> commands) {
  frame_.assign({kEsc, '(', 'R', 0x08, 0x00, 0x00});
  append(frame_, "REMOTE1");
  for (const auto& remoteCommand : commands) {
    append(frame_, remoteCommand.name);
    const auto length = remoteCommand.parameters.size();
    // Remote lengths are little-endian: 300 parameter bytes give 0x2C 0x01.
    frame_.push_back(static_cast<uint8_t>(length));
    frame_.push_back(static_cast<uint8_t>(length >> 8));
    frame_.insert(frame_.end(), remoteCommand.parameters.begin(), remoteCommand.parameters.end());
  }
  frame_.insert(frame_.end(), {kEsc, 0x00, 0x00, 0x00});
  send(frame_);
}

void CommandWriter::command(uint8_t commandClass, std::string_view name, std::span<const uint8_t> parameters,
                            std::span<const uint8_t> data) {
  frame_.assign({kEsc, commandClass});
  // The length counts the parameters and the data sent after the frame, but not the name.
  putBigEndian(frame_, static_cast<uint32_t>(parameters.size() + data.size()), 4);
  append(frame_, name);
  frame_.insert(frame_.end(), parameters.begin(), parameters.end());
  send(frame_);
  // Raster data goes out from the caller's buffer rather than being copied.
  if (!data.empty()) send(data);
}

}  // namespace quorlane::escpr
