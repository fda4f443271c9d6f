#pragma once
// Turns qfpext's arguments into the attachments of a share request: an
// existing file ("~/" is the home folder) is a file URL (an image file also
// offers its image type), an http or https address is a URL, anything else
// is plain text.
// "--image FILE" hands over the file's bytes as an image object, "--page FILE"
// a property list with the browser's "htmlBody", "siteUrl" and "htmlTitle".

#include <memory>
#include <string>
#include <vector>

#include "extension/ItemProvider.h"

namespace quorlane {

class CommandLineItems {
 public:
  static std::shared_ptr<ItemProvider> itemForArgument(const std::string& argument);
  static std::shared_ptr<ItemProvider> imageObjectFromFile(const std::string& path);
  static std::shared_ptr<ItemProvider> pageResultsFromFile(const std::string& path);
};

}  // namespace quorlane
