#pragma once
// What a text view asks and tells its delegate. Every call is optional.

#include <string>

#include "platform/ui/TextRange.h"

namespace quorlane::ui {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool textView_shouldChangeTextInRange(TextView&, TextRange, const std::string& /*replacement*/) {
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
};

}  // namespace quorlane::ui
