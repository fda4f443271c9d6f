#pragma once
// Splits an IVEC print stream into its XML commands and the JPEG that
// follows SendData, as a Canon inkjet reads it: each command is an XML
// document ending with "</cmd>", parsed whole; SendData's datasize says how
// many bytes of image data come after it. Anything else is an error.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorlane::test {

struct IvecCommand {
  std::string text;       // the command exactly as sent
  std::string operation;  // "StartJob", "SetConfiguration", ...
  std::string xmlns;      // the ivec namespace the command declares
  std::string serviceType;
  // Every parameter of the param_set by its name without the prefix
  // ("jobID", "papersize", ...).
  std::map<std::string, std::string> parameters;
  std::vector<uint8_t> data;  // the image after SendData
};

struct IvecStream {
  std::vector<IvecCommand> commands;
  std::string error;  // empty when the whole stream read cleanly
};

IvecStream readIvec(const std::vector<uint8_t>& bytes);

}  // namespace quorlane::test
