#include "core/Globals.h"

namespace quorlane {

namespace {
Globals* gCurrent = nullptr;
}

Globals& globals() {
  // The application's block is never destroyed: singletons are never released.
  static auto* application = new Globals();
  return gCurrent ? *gCurrent : *application;
}

ScopedGlobals::ScopedGlobals() : block_(std::make_unique<Globals>()), previous_(gCurrent) { gCurrent = block_.get(); }

ScopedGlobals::~ScopedGlobals() { gCurrent = previous_; }

}  // namespace quorlane
