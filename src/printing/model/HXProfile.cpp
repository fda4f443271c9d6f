#include "printing/model/HXProfile.h"

#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

void HXProfile::resetFromPrinter(const HXPrinter& printer) {
  paper_.reset();
  const auto defaultId = printer.defaultPaperId();
  for (const auto& candidate : printer.papers()) {
    if (defaultId && candidate->serverId() == defaultId) {
      paper_ = candidate;
      break;
    }
  }
  bin_.reset();
  if (!printer.hasLandscape()) landscape_ = false;
  if (color_ != 0 && !printer.hasColor()) color_ = 0;
  quality_.reset();
}

HXProfile::Size HXProfile::getPaperSize() const {
  if (!paper_) return defaultPaperSize();
  if (paper_->custom()) return {double(customWidth_), double(customHeight_)};
  return {double(paper_->width()), double(paper_->height())};
}

}  // namespace quorlane
