#pragma once
// A paper the print dialog offers, known to the print service by its
// standard media name ("iso_a4_210x297mm").

#include <string>

#include "platform/ui/Geometry.h"

namespace quorlane::ui {

class PrintPaper {
 public:
  PrintPaper(std::string name, Size paperSize) : name_(std::move(name)), paperSize_(paperSize) {}

  const std::string& name() const { return name_; }
  // Portrait, in points.
  Size paperSize() const { return paperSize_; }

 private:
  std::string name_;
  Size paperSize_;
};

}  // namespace quorlane::ui
