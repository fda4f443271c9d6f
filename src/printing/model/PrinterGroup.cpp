/*
 * Builds a printer group from the id and name attributes of its XML element.
 */
#include "printing/model/PrinterGroup.h"

#include "core/util/StringUtils.h"
#include "core/util/XmlElement.h"

namespace quorlane {

std::shared_ptr<PrinterGroup> PrinterGroup::initWithXml(const XmlElement& element) {
  auto group = std::make_shared<PrinterGroup>();
  // A missing id attribute is passed to intValue as an empty string.
  group->setServerId(intValue(element.getAttribute("id").value_or("")));
  group->setName(element.getAttribute("name"));
  return group;
}

}  // namespace quorlane
