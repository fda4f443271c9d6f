#pragma once
// What the online-service screens share: the form margins, fields and
// buttons they are built from, the network activity indicator, and the
// printing domain that every request of the service is addressed to.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Types.h"

namespace quorlane {

namespace ui {
class TextFieldDelegate;
class View;
}  // namespace ui
class CustomShapedTextField;
class RoundRectButton;

class OnlineForm {
 public:
  static constexpr double kFieldHeight = 38;
  static constexpr double kButtonWidth = 100;
  // The one business printing domain shown by its name.
  static constexpr const char* kBusinessDomainHost = "business.kestrune.com";
  static constexpr const char* kBusinessDomainName = "Kestrune Business";

  // Space between the forms and the screen's edges: 10 points on a phone, 200 on a tablet.
  static double margin();

  // A field with a clear button while editing, no auto-capitalization or
  // auto-correction, stretching with the width.
  static std::shared_ptr<CustomShapedTextField> makeField(const ui::Rect& frame, const std::string& placeholder,
                                                          ui::KeyboardType keyboard,
                                                          const std::shared_ptr<ui::TextFieldDelegate>& delegate);
  // A 100 x 38 button at the right margin of `view`, keeping its distance to
  // the right edge, added to the view.
  static std::shared_ptr<RoundRectButton> addActionButton(ui::View& view, double y, const std::string& title,
                                                          std::function<void()> action,
                                                          ui::ControlEvents events = ui::controlevent::TouchUpInside);
  // A tap anywhere on `view` ends editing; taps still reach its controls.
  static void endEditingOnTap(const std::shared_ptr<ui::View>& view);

  static void setNetworkActivity(bool visible);

  // The host every service request goes to, and the public one it is reset to.
  static std::string printingDomain();
  static std::string publicDomain();
  static void setPrintingDomain(const std::string& host);
  // "Printing domain: Public", or the business domain's name when
  // `businessAware` and the stored domain is that domain's host.
  static std::string printingDomainTitle(bool businessAware);
  // A host name or address with an optional port: no blanks, "/" or "@".
  static bool isPrintingDomain(const std::string& text);
};

}  // namespace quorlane
