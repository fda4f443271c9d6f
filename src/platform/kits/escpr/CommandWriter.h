#pragma once
// Frames the printer language's commands and hands each one to the job's
// output function whole.
//
// The stream of one job:
//   00 00 00 ESC 01 "@EJL 1284.4" LF "@EJL     " LF   leave packet mode
//   ESC @                                             reset
//   remote mode: TI (time), JS (job start), PP (paper path)
//   ESC 'q' "setj"  paper size, margins, print area, resolution, direction
//   ESC 'q' "setq"  media type, quality, colour mode, adjustments, colour plane
//   per page: ESC 'p' "sttp", ESC 'd' "dsnd" per printed row, ESC 'p' "endp"
//   ESC 'j' "endj"
//   remote mode: LD (load defaults), JE (job end)
// A printer-language command is ESC, a class byte, the parameter length as a
// 32-bit big-endian number, a four-letter name and the parameters; numbers in
// the parameters are big-endian too. A remote command is two letters, a 16-bit
// little-endian length and its parameters.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace quorlane::escpr {

class CommandWriter {
 public:
  using Output = std::function<void(std::span<const uint8_t>)>;

  struct RemoteCommand {
    std::string_view name;  // two letters
    std::vector<uint8_t> parameters;
  };

  explicit CommandWriter(Output output) : output_(std::move(output)) {}

  void leavePacketMode();
  void reset();
  void remote(std::initializer_list<RemoteCommand> commands);
  // One command; `data` follows the parameters and counts in the length.
  void command(uint8_t commandClass, std::string_view name, std::span<const uint8_t> parameters,
               std::span<const uint8_t> data = {});

  static void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes);

 private:
  Output output_;
  std::vector<uint8_t> frame_;  // reused for every command
  void send(std::span<const uint8_t> bytes) { output_(bytes); }
};

}  // namespace quorlane::escpr
