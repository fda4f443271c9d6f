#pragma once
// The one request a form of the online service has on its way. A second tap
// while it runs starts nothing, and its answer acts on the form only while
// the form has not left since the request went out: a form the user went
// back from neither closes nor alerts when the service answers.

#include <cstdint>
#include <optional>

#include "screens/controllers/CustomViewController.h"

namespace quorlane {

class ScreenRequest {
 public:
  bool running() const { return visit_.has_value(); }
  // False while one runs; else the request counts as sent from `screen`.
  bool begin(const CustomViewController& screen) {
    if (visit_) return false;
    visit_ = screen.visit();
    return true;
  }
  // Its answer came: true when that answer may still act on `screen`.
  bool end(const CustomViewController& screen) {
    auto visit = visit_;
    visit_.reset();
    return visit && !screen.hasLeftSince(*visit);
  }

 private:
  std::optional<uint64_t> visit_;
};

}  // namespace quorlane
