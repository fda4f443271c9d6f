/*
 * Helpers that read the current printer from globals (its profile, margin and resolution), each
 * with a fallback when no printer is set.
 */
#include "printing/providers/PageProvider.h"

#include "core/Globals.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

std::string PageProvider::contentTypeWithSubType(const std::string& kind) const {
  // Kind "a" with subtype "b" gives "a/b"; without a subtype it gives "a".
  return contentSubType_ ? kind + "/" + *contentSubType_ : kind;
}

std::shared_ptr<const HXProfile> PageProvider::selectedProfile() {
  const std::shared_ptr<HXPrinter>& printer = globals().currentPrinter;
  return printer ? std::shared_ptr<const HXProfile>(printer->profile()) : nullptr;
}

int32_t PageProvider::profileMargin() {
  std::shared_ptr<const HXProfile> profile = selectedProfile();
  return profile ? profile->margin() : 0;
}

int32_t PageProvider::currentResolution() {
  const std::shared_ptr<HXPrinter>& printer = globals().currentPrinter;
  return printer ? printer->dpi() : 0;
}

int32_t PageProvider::layoutResolution() {
  const int32_t dpi = currentResolution();
  // No printer, or a dpi of 0 or below, lays out at 300.
  return dpi > 0 ? dpi : 300;
}

}  // namespace quorlane
