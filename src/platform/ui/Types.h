/*
 * Besides plain enums, declares three uint32_t flag sets: control states, control events and
 * autoresizing masks. Their constants are single bits in their own namespaces, meant to be OR-ed
 * together and tested with &.
 */
#pragma once
// Enumerations shared by the views, controls and controllers.

#include <cstdint>

namespace quorlane::ui {

enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };
enum class InterfaceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class UserInterfaceIdiom { Phone, Pad };

// Unknown is neither landscape nor portrait, so both helpers return false for it and !isLandscape
// does not imply portrait.
inline bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline bool isPortrait(InterfaceOrientation o) {
  return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}

// Control states combine: a selected button can be highlighted.
using ControlState = uint32_t;
namespace controlstate {
// Normal is 0, so test for it with == rather than &, since state & Normal is always 0.
constexpr ControlState Normal = 0;
constexpr ControlState Highlighted = 1 << 0;
constexpr ControlState Disabled = 1 << 1;
constexpr ControlState Selected = 1 << 2;
}  // namespace controlstate

using ControlEvents = uint32_t;
namespace controlevent {
// Each event has its own bit, so one mask can name several events.
constexpr ControlEvents TouchDown = 1 << 0;
constexpr ControlEvents TouchDragInside = 1 << 2;
constexpr ControlEvents TouchDragOutside = 1 << 3;
constexpr ControlEvents TouchUpInside = 1 << 6;
constexpr ControlEvents TouchUpOutside = 1 << 7;
constexpr ControlEvents TouchCancel = 1 << 8;
constexpr ControlEvents ValueChanged = 1 << 12;
constexpr ControlEvents EditingDidBegin = 1 << 16;
constexpr ControlEvents EditingChanged = 1 << 17;
constexpr ControlEvents EditingDidEnd = 1 << 18;
constexpr ControlEvents EditingDidEndOnExit = 1 << 19;
// Every one of the 32 bits is set, so this mask matches any event, including bits no constant
// names.
constexpr ControlEvents AllEvents = 0xFFFFFFFF;
}  // namespace controlevent

using AutoresizingMask = uint32_t;
namespace autoresizing {
// View::autoresize returns early on None. On each axis, the set bits decide which of the leading
// margin, length and trailing margin absorb a change in the superview's size.
constexpr AutoresizingMask None = 0;
constexpr AutoresizingMask FlexibleLeftMargin = 1 << 0;
constexpr AutoresizingMask FlexibleWidth = 1 << 1;
constexpr AutoresizingMask FlexibleRightMargin = 1 << 2;
constexpr AutoresizingMask FlexibleTopMargin = 1 << 3;
constexpr AutoresizingMask FlexibleHeight = 1 << 4;
constexpr AutoresizingMask FlexibleBottomMargin = 1 << 5;
}  // namespace autoresizing

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right, TopLeft };
enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };
enum class KeyboardType { Default, NumberPad, DecimalPad, EmailAddress, URL };
enum class ReturnKeyType { Default, Go, Next, Search, Done };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// The values are pinned, so integer conversions stay the same if members are reordered.
enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// The values are explicit, and no member has the value 4.
enum class ModalPresentationStyle { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3, OverFullScreen = 5 };
enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };
enum class ButtonType { Custom = 0, System = 1 };

enum class AlertControllerStyle { ActionSheet, Alert };
enum class AlertActionStyle { Default, Cancel, Destructive };

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
// This is the same value as Ended, so a comparison against either one matches.
inline constexpr GestureRecognizerState GestureRecognized = GestureRecognizerState::Ended;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

enum class LayoutConstraintAxis { Horizontal, Vertical };
enum class StackViewAlignment { Fill, Leading, Center, Trailing };

}  // namespace quorlane::ui
