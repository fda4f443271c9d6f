/*
 * Builds a paper tray from the online service's XML and archives it by key. initWithXml reads the
 * id and title, and the two coder methods write and read the same two keys.
 */
#include "printing/model/HXBin.h"

#include "core/util/XmlElement.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"

namespace quorlane {

std::shared_ptr<HXBin> HXBin::initWithXml(const XmlElement& element) {
  auto bin = std::make_shared<HXBin>();
  bin->setServerId(element.getAttribute("bin"));
  // The name attribute wins; without it, the element's text becomes the title.
  bin->setTitle(element.getAttribute("name").value_or(element.innerText()));
  return bin;
}

void HXBin::encodeWithCoder(KeyedArchiver& coder) const {
  if (auto id = serverId()) coder.encodeString("serverId", id);
  if (auto text = title()) coder.encodeString("title", text);
}

void HXBin::initWithCoder(KeyedUnarchiver& coder) {
  setServerId(coder.decodeString("serverId"));
  setTitle(coder.decodeString("title"));
}

}  // namespace quorlane
