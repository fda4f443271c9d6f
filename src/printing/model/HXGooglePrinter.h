#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace quorlane {

// A cloud printer as the cloud client lists it, before the user picks it.
class HXGooglePrinter {
 public:
  HXGooglePrinter() = default;

  std::optional<std::string> printerId() const { return printerId_; }
  void setPrinterId(std::optional<std::string> value) { printerId_ = std::move(value); }
  std::optional<std::string> name() const { return name_; }
  void setName(std::optional<std::string> value) { name_ = std::move(value); }
  std::optional<std::string> printerDescription() const { return printerDescription_; }
  void setPrinterDescription(std::optional<std::string> value) { printerDescription_ = std::move(value); }

  // The option dictionaries of the media size capability; filled only by
  // the printer details request.
  const ValueArray& mediaSize() const { return mediaSize_; }
  void setMediaSize(ValueArray value) { mediaSize_ = std::move(value); }

 private:
  std::optional<std::string> printerId_;
  std::optional<std::string> name_;
  std::optional<std::string> printerDescription_;
  ValueArray mediaSize_;
};

}  // namespace quorlane
