#pragma once
// A document opened from outside in the application launched headless, as
// another program hands it over: its preview, once it shows a page.

#include <filesystem>

#include "app/AppDelegate.h"
#include "platform/ui/HeadlessDriver.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/preview/PrintPreviewController.h"

namespace quorlane::test {

// Null when it does not open or draws no page within 30 s.
inline PrintPreviewController* openInPreview(AppDelegate& delegate, ui::HeadlessDriver& driver,
                                             const std::filesystem::path& document) {
  auto* root = delegate.topModalController();
  if (!delegate.openDocument(document)) return nullptr;
  // The document is copied and opened on workers; the preview then slides in.
  driver.waitFor([&] { return delegate.topModalController() != root; }, 30);
  driver.advance(1);
  auto* modal = dynamic_cast<ModalViewController*>(delegate.topModalController());
  auto* navigation = modal ? dynamic_cast<CustomNavigationController*>(modal->contentController().get()) : nullptr;
  auto* preview = navigation ? dynamic_cast<PrintPreviewController*>(navigation->topViewController().get()) : nullptr;
  if (!preview || !driver.waitFor([&] { return preview->thumbnailsDrawn() > 0; }, 30)) return nullptr;
  return preview;
}

}  // namespace quorlane::test
