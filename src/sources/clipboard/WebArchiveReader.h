#pragma once
// Reads the web archive a pasteboard holds: a property list whose
// "WebMainResource" dictionary carries the page's HTML ("WebResourceData")
// and address ("WebResourceURL"). Binary lists are checked before they are
// parsed, so a hostile archive cannot exhaust memory.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace quorlane {

struct WebArchivePage {
  // None when the main resource, its data or valid UTF-8 is missing.
  std::optional<std::string> html;
  std::string url;
};

class WebArchiveReader {
 public:
  // The page, or none with `error` set when the data is no property list.
  static std::optional<WebArchivePage> read(const Bytes& data, std::string* error);
};

}  // namespace quorlane
