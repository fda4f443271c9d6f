/*
 * Holds the settings a print job is described by: a name, portrait or landscape orientation, and
 * general or greyscale output, defaulting to portrait and general.
 */
#pragma once
// How the print dialog submits a job: its name, orientation and ink.

#include <string>

namespace quorlane::ui {

enum class PrintInfoOrientation { Portrait, Landscape };
enum class PrintInfoOutputType { General, Grayscale };

class PrintInfo {
 public:
  const std::string& jobName() const { return jobName_; }
  void setJobName(std::string name) { jobName_ = std::move(name); }
  PrintInfoOrientation orientation() const { return orientation_; }
  void setOrientation(PrintInfoOrientation orientation) { orientation_ = orientation; }
  PrintInfoOutputType outputType() const { return outputType_; }
  void setOutputType(PrintInfoOutputType type) { outputType_ = type; }

 private:
  // Empty until set; the controller puts it first in the options sheet and names the job with it.
  std::string jobName_;
  PrintInfoOrientation orientation_ = PrintInfoOrientation::Portrait;
  PrintInfoOutputType outputType_ = PrintInfoOutputType::General;
};

}  // namespace quorlane::ui
