#pragma once
// A paper the print dialog offers, known to the print service by its
// standard media name ("iso_a4_210x297mm").

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace quorlane::ui {

class PrintPaper {
 public:
  PrintPaper(std::string name, Size paperSize) : name_(std::move(name)), paperSize_(paperSize) {}

  const std::string& name() const { return name_; }
  // Portrait, in points.
  Size paperSize() const { return paperSize_; }

  // The papers the dialog offers, in the order it lists them.
  static const std::vector<std::shared_ptr<PrintPaper>>& standardPapers();

 private:
  std::string name_;
  Size paperSize_;
};

}  // namespace quorlane::ui
