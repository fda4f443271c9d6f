#include "printing/model/HXPaper.h"

#include "printing/util/StringUtils.h"
#include "printing/util/XmlElement.h"

namespace quorlane {

std::shared_ptr<HXPaper> HXPaper::initWithXml(const XmlElement& element) {
  auto paper = std::make_shared<HXPaper>();
  paper->setServerId(element.getAttribute("format"));
  paper->setWidth(intValue(element.getAttribute("width").value_or("")));
  paper->setHeight(intValue(element.getAttribute("height").value_or("")));
  // A paper the service gives no size for can only be printed at a custom size.
  paper->setCustom(boolValue(element.getAttribute("custom").value_or("")) || paper->width() == 0 ||
                   paper->height() == 0);
  paper->setTitle(element.getAttribute("name").value_or(element.innerText()));
  return paper;
}

}  // namespace quorlane
