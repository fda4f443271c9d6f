/*
 * Builds a paper size from the online service's XML and archives it by key. initWithXml reads the
 * size and then decides whether the paper is custom. The coder methods write and read the same
 * seven keys; a missing number reads back as 0 and a missing custom flag as false.
 */
#include "printing/model/HXPaper.h"

#include "core/util/StringUtils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"

namespace quorlane {

std::shared_ptr<HXPaper> HXPaper::initWithXml(const XmlElement& element) {
  auto paper = std::make_shared<HXPaper>();
  paper->setServerId(element.getAttribute("format"));
  // An absent attribute reaches intValue as an empty string. The custom test below treats a width
  // or height of 0 as having no size.
  paper->setWidth(intValue(element.getAttribute("width").value_or("")));
  paper->setHeight(intValue(element.getAttribute("height").value_or("")));
  // A paper the service gives no size for can only be printed at a custom size.
  paper->setCustom(boolValue(element.getAttribute("custom").value_or("")) || paper->width() == 0 ||
                   paper->height() == 0);
  paper->setTitle(element.getAttribute("name").value_or(element.innerText()));
  return paper;
}

void HXPaper::encodeWithCoder(KeyedArchiver& coder) const {
  if (auto id = serverId()) coder.encodeString("serverId", id);
  if (auto text = title()) coder.encodeString("title", text);
  // The display size is archived although initWithXml never sets it, so a value set through the
  // setters survives a restart.
  coder.encodeInt("width", width_);
  coder.encodeInt("height", height_);
  coder.encodeInt("displayWidth", displayWidth_);
  coder.encodeInt("displayHeight", displayHeight_);
  coder.encodeBool("custom", custom_);
}

void HXPaper::initWithCoder(KeyedUnarchiver& coder) {
  setServerId(coder.decodeString("serverId"));
  setTitle(coder.decodeString("title"));
  width_ = coder.decodeInt32("width").value_or(0);
  height_ = coder.decodeInt32("height").value_or(0);
  displayWidth_ = coder.decodeInt32("displayWidth").value_or(0);
  displayHeight_ = coder.decodeInt32("displayHeight").value_or(0);
  custom_ = coder.decodeBool("custom").value_or(false);
}

}  // namespace quorlane
