#pragma once
// What the kit knows of the printers and media it serves: the print head of
// each model and the size of each paper name.

#include <optional>
#include <string>

namespace quorlane::brother {

struct BrotherModel {
  const char* name;  // as the printer calls itself, e.g. "Brother QL-720NW"
  int headDots;      // dots across the print head
  int dpi;           // in both directions
  bool labelSeries;  // QL rows carry a one-byte length after a zero byte
};

struct BrotherMedia {
  const char* name;  // the paper name of the print settings
  int widthMm;
  int lengthMm;  // 0 for a continuous roll
  bool roll() const { return lengthMm == 0; }
};

// Names compare whole and without regard to case; none for unknown names.
std::optional<BrotherModel> findModel(const std::string& printerName);
std::optional<BrotherMedia> findMedia(const std::string& paperName);

}  // namespace quorlane::brother
