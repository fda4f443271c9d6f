#pragma once
// Helpers every subsystem shares: alerts, text measuring, percent-encoding,
// socket addresses, identifiers, the e-mail address check, hex dumps and the
// keyed-archive class-name mapping.

#include <netinet/in.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/AlertDisplay.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"

namespace quorlane {

namespace ui {
class TableView;
class TableViewCell;
class ViewController;
}  // namespace ui

class Utils {
 public:
  // Logs "Alert error: <message>" and shows it under the title "error.title"
  // on the main thread. Callable from any thread.
  static void alertError(const std::string& message);
  // Shows an alert with one "button.ok" button. Main thread.
  static void alert(const std::string& message, const std::string& title);
  static void setAlertDisplay(std::shared_ptr<AlertDisplay> display);

  // The key window's root controller, followed through what each presents.
  static std::shared_ptr<ui::ViewController> topMostController();
  // From the device orientation; for face up, face down or unknown, from the
  // status bar's orientation.
  static bool isPortrait();
  // A reused cell of that identifier, or a new default-style one, showing the text.
  static std::shared_ptr<ui::TableViewCell> cellForTable(ui::TableView& table, const std::string& text,
                                                         const std::string& identifier);

  // The text's size in the 17-point system font, wrapped within the width and
  // limited to the height; not rounded.
  static gfx::Size getTextSize(const std::string& text, double width, double height);
  // A zero size for no text; otherwise the text's size in the font, laid out
  // within the constraining size, each side rounded up.
  static gfx::Size textSize(const std::string& text, gfx::Size constrainedSize, const gfx::Font& font,
                            gfx::LineBreakMode lineBreakMode);
  static gfx::Size ceilForSize(gfx::Size size);

  // Percent-encodes every UTF-8 byte except A-Z, a-z, 0-9, "-", ".", "_" and "~".
  static std::string RFC3986EncodeString(std::string_view text);

  // "address:port"; none for none.
  static std::optional<std::string> sockaddrToString(const sockaddr_in* address);
  // The first IPv4 address the resolver gives for host and port, as the bytes
  // of a sockaddr_in; none (logged) when the host does not resolve.
  static std::optional<Bytes> sockaddrFromHost(const std::string& host, unsigned port);
  // "host:port" resolved as above; none (logged) for any other shape.
  static std::optional<Bytes> sockaddrFromAddress(const std::string& address);
  // The host of "host:port", also inside "http://host:port/..."; none otherwise.
  static std::optional<std::string> hostOfAddress(const std::string& address);

  static bool validateEmail(std::string_view address);
  // A UUID that stays the same for this program on this machine.
  static std::string uniqueDeviceId();
  // A new random UUID.
  static std::string GUID();

  // Each byte as two lower-case hex digits and a blank.
  static std::string NSDataToHex(const Bytes& data);
  // A hex dump of at most `byteLimit` bytes: offset, hex and printable characters.
  static void logData(const Bytes& data, int32_t byteLimit = 1000);
  static void logData(const Bytes& data, int32_t byteLimit, std::ostream& out);

  // Archives write and read the class without its prefix ("HXPrinter" as "Printer").
  static void configureKeyedArchiverFor(const std::string& className, const std::string& prefix);
};

}  // namespace quorlane
