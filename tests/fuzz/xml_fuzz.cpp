// Feeds arbitrary replies to the XML element tree, as any service on the
// network can. A tree that parses must write out as text that parses again.
#include <cstdint>
#include <cstdlib>

#include "core/util/XmlElement.h"
#include "platform/foundation/Logger.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quorlane::Logger::shared().removeAllSinks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto root = quorlane::XmlElement::elementWithData(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!root) return 0;
  std::string text = root->outerXml();
  auto again = quorlane::XmlElement::elementWithData(text);
  // Line breaks and tabs written back as they are may be normalised on the
  // second reading, so only the structure is compared.
  if (!again || again->name() != root->name() || again->children().size() != root->children().size()) std::abort();
  (void)root->getChild("soap:Body");
  (void)root->childText("Name");
  return 0;
}
