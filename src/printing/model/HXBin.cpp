#include "printing/model/HXBin.h"

#include "printing/util/XmlElement.h"

namespace quorlane {

std::shared_ptr<HXBin> HXBin::initWithXml(const XmlElement& element) {
  auto bin = std::make_shared<HXBin>();
  bin->setServerId(element.getAttribute("bin"));
  bin->setTitle(element.getAttribute("name").value_or(element.innerText()));
  return bin;
}

}  // namespace quorlane
