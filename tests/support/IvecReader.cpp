/*
 * Splits IVEC bytes into commands. readIvec cuts each command from an "<?xml" start to the first
 * "</cmd>" after it. readCommand parses that slice and copies out the operation, namespace,
 * service type and parameters. After SendData, the number of bytes its datasize names is taken as
 * image data. The first problem stops the walk and sets the stream's error; commands read before
 * it are kept.
 */
#include "support/IvecReader.h"

#include <string_view>

#include "core/util/StringUtils.h"
#include "core/util/XmlElement.h"

namespace quorlane::test {

namespace {

constexpr std::string_view kEnd = "</cmd>";
constexpr std::string_view kPrefix = "ivec:";

bool readCommand(std::string_view text, IvecCommand& command, std::string& error) {
  const auto root = XmlElement::elementWithData(text);
  if (!root || root->name() != "cmd") {
    error = "not a cmd document";
    return false;
  }
  command.text = std::string(text);
  command.xmlns = root->getAttribute("xmlns:ivec").value_or("");
  const auto contents = root->getChild("ivec:contents");
  const auto operation = contents ? contents->getChild("ivec:operation") : nullptr;
  const auto parameters = contents ? contents->getChild("ivec:param_set") : nullptr;
  if (!operation || !parameters) {
    error = "command without operation or param_set";
    return false;
  }
  command.operation = operation->innerText();
  command.serviceType = parameters->getAttribute("servicetype").value_or("");
  for (const auto& child : parameters->children()) {
    std::string name = child->name();
    // Every param_set child must carry the ivec: prefix. The key drops it, so ivec:papersize
    // becomes papersize, and a repeated name keeps its last text.
    if (!name.starts_with(kPrefix)) {
      error = "parameter outside the ivec namespace: " + name;
      return false;
    }
    command.parameters[name.substr(kPrefix.size())] = child->innerText();
  }
  return true;
}

}  // namespace

IvecStream readIvec(const std::vector<uint8_t>& bytes) {
  IvecStream stream;
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t pos = 0;
  while (pos < all.size()) {
    const auto end = all.find(kEnd, pos);
    if (!all.substr(pos).starts_with("<?xml") || end == std::string_view::npos) {
      stream.error = "expected a command at byte " + std::to_string(pos);
      break;
    }
    IvecCommand command;
    if (!readCommand(all.substr(pos, end + kEnd.size() - pos), command, stream.error)) break;
    pos = end + kEnd.size();
    if (command.operation == "SendData") {
      const auto size = size_t(integerValue(command.parameters["datasize"]));
      // pos never passes the end, so this cannot underflow. A datasize of 5000 with 4000 bytes
      // left fails here.
      if (all.size() - pos < size) {
        stream.error = "image data shorter than its datasize";
        break;
      }
      command.data.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + size));
      pos += size;
    }
    stream.commands.push_back(std::move(command));
  }
  return stream;
}

}  // namespace quorlane::test
