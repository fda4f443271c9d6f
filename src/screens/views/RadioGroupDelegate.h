#pragma once

#include <string>

namespace quorlane {

class RadioGroup;

// Told when the user picks another option of a radio group.
class RadioGroupDelegate {
 public:
  virtual ~RadioGroupDelegate() = default;
  virtual void radioGroup_valueSelected(RadioGroup& group, const std::string& value) = 0;
};

}  // namespace quorlane
