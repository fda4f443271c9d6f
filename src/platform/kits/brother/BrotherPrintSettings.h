#pragma once
// The print-settings record of the label and mobile printer kit. The numbers
// keep the meanings the kit gives them; anything else falls back to the
// default of the same field.

#include <string>

namespace quorlane::brother {

struct BrotherPrintSettings {
  enum PrintMode { kOriginalSize = 0, kFitToPage = 1 };
  enum Orientation { kPortrait = 1, kLandscape = 2 };
  enum Halftone { kThreshold = 0, kErrorDiffusion = 2 };
  enum Alignment { kStart = 0, kCentre = 1, kEnd = 2 };

  std::string paperName;
  int printMode = kFitToPage;
  int density = 0;  // the printer's own default
  int orientation = kPortrait;
  int halftone = kErrorDiffusion;
  int horizontalAlignment = kCentre;
  int verticalAlignment = kCentre;
  int paperAlignment = kStart;  // the media lies against the head's left end
};

}  // namespace quorlane::brother
