#pragma once
// Who hears which printer the user picked from the online-service search
// results: the online printers hub, which adds it as a favourite.

#include <memory>

namespace quorlane {

class HXPrinter;

class HXFoundPrintersDelegate {
 public:
  virtual ~HXFoundPrintersDelegate() = default;
  virtual void foundPrintersController_PrinterSelected(const std::shared_ptr<HXPrinter>& printer) = 0;
};

}  // namespace quorlane
