#pragma once
// One row of the contacts list: the name shown, the index character it is
// filed under, and whether the user ticked it for printing.

#include <cstdint>
#include <string>

namespace quorlane {

struct Contact {
  std::string compositeName;
  char16_t orderChar = u'#';
  bool selected = false;
  int32_t recordId = 0;
};

// The contacts of one index character: from `startIndex` up to the next
// section's start.
struct ContactSection {
  char16_t orderChar = u'#';
  size_t startIndex = 0;
};

}  // namespace quorlane
