// Feeds arbitrary SMB listings to the browser's item builder, as a server or
// a master browser on the network can. The first line is the path listed;
// each further line is one entry: its type as a digit, then its name. Every
// name must come back whole from the path built for it, so a name can never
// point the next listing or the print job at another host or share.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "connectivity/discovery/SMBDiscover.h"
#include "connectivity/smb/SMBPath.h"
#include "platform/foundation/Logger.h"

namespace {

using quorlane::SMBDirectoryReader;
using quorlane::SMBItem;
using quorlane::SMBPath;

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// What the share check of a print job reads back from a printer's address.
std::string shareOf(const std::string& path) { return SMBPath::unescape(path.substr(path.rfind('/') + 1)); }

// What the reachability check reads back as the server of a printer's address.
std::string serverOf(const std::string& path) {
  const auto rest = path.substr(std::string_view(SMBPath::kRoot).size());
  return SMBPath::unescape(rest.substr(0, rest.find('/')));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quorlane::Logger::shared().removeAllSinks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The library hands names over as C strings: none holds a NUL.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  auto parts = lines(text);
  if (parts.empty()) return 0;
  const std::string path(parts.front());
  std::vector<SMBDirectoryReader::Entry> entries;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    entries.push_back({unsigned(parts[i][0] - '0'), std::string(parts[i].substr(1))});
  }
  const auto items = quorlane::SMBDiscover::itemsOf(path, entries);
  for (const auto& item : items) {
    if (SMBPath::unescape(SMBPath::escapeName(item.name())) != item.name()) std::abort();
    switch (item.type()) {
      case SMBItem::kTypeServer:
        if (SMBPath::hostName(item.path()) != item.name() || serverOf(item.path()) != item.name()) std::abort();
        break;
      case SMBItem::kTypePrinterShare:
        if (!item.path().starts_with(path + "/") || shareOf(item.path()) != item.name()) std::abort();
        // A share of a server browsed by name keeps that server.
        if (path.starts_with(SMBPath::kRoot) && path.find('/', 6) == std::string::npos &&
            serverOf(item.path()) != SMBPath::hostName(path)) {
          std::abort();
        }
        break;
      default:
        if (item.path() != path) std::abort();
        break;
    }
  }
  return 0;
}
