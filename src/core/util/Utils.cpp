/*
 * Implements the shared helpers on top of the platform UI, GLib, the socket resolver and standard
 * streams; most functions stand alone. Alerts go through one display object kept under a mutex:
 * setAlertDisplay installs it, alertError moves to the main thread and calls alert, and alert
 * falls back to the log while no display is set. The address helpers cut text with the local split
 * and pathComponents, and sockaddrFromAddress hands its host and port on to sockaddrFromHost.
 * uniqueDeviceId and GUID both give upper-case UUID text: the first is derived from the machine
 * identifier, the second is random.
 */
#include "core/util/Utils.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

#include "core/util/StringUtils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace quorlane {

namespace {

// Guards gDisplay between setAlertDisplay and alert, which may run on different threads.
std::mutex gDisplayMutex;
std::shared_ptr<AlertDisplay> gDisplay;

// Identifies this program when the machine identifier is turned into a device id.
constexpr const char* kDeviceIdKey = "quorlane.device-id";

// Every separator starts a new part, so n separators always give n + 1 parts, empty ones included:
// "a::b" gives "a", "", "b", "a:" gives "a", "", and empty text gives one empty part. The views
// point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Path components as the platform splits them: empty ones dropped, a
// leading "/" kept as a component of its own.
std::vector<std::string_view> pathComponents(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') out.push_back("/");
  for (auto part : split(path, '/')) {
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

// Reads exactly 16 bytes and writes 36 upper-case characters in the 8-4-4-4-12 grouping; the
// 37-byte buffer leaves room for the NUL.
std::string uuidFromBytes(const uint8_t* b) {
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

}  // namespace

void Utils::setAlertDisplay(std::shared_ptr<AlertDisplay> display) {
  std::lock_guard lock(gDisplayMutex);
  gDisplay = std::move(display);
}

void Utils::alertError(const std::string& message) {
  QLOG_ERROR("Alert error: {}", message);
  // The message is captured by copy because the caller's string may be gone by the time the main
  // loop runs the block.
  dispatch::main([message] { alert(message, localized("error.title")); });
}

void Utils::alert(const std::string& message, const std::string& title) {
  // The display is copied under the lock and used after the lock is released. showAlert therefore
  // runs without holding the mutex, and the display stays alive even if setAlertDisplay replaces
  // it in the meantime.
  std::shared_ptr<AlertDisplay> presenter;
  {
    std::lock_guard lock(gDisplayMutex);
    presenter = gDisplay;
  }
  if (!presenter) {
    QLOG_INFO("Alert \"{}\": {}", title, message);
    return;
  }
  presenter->showAlert(title, message, localized("button.ok"));
}

std::shared_ptr<ui::ViewController> Utils::topMostController() {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  // Follows the presentation chain to the last controller that presents nothing; a key window
  // without a root controller gives null.
  auto controller = window->rootViewController();
  while (controller && controller->presentedViewController()) controller = controller->presentedViewController();
  return controller;
}

bool Utils::isPortrait() {
  using ui::DeviceOrientation;
  auto& device = ui::Device::current();
  switch (device.orientation()) {
    case DeviceOrientation::Portrait:
    case DeviceOrientation::PortraitUpsideDown: return true;
    case DeviceOrientation::LandscapeLeft:
    case DeviceOrientation::LandscapeRight: return false;
    // Face up, face down and unknown say nothing about portrait or landscape, so the status bar's
    // orientation decides.
    default: return ui::isPortrait(device.statusBarOrientation());
  }
}

std::shared_ptr<ui::TableViewCell> Utils::cellForTable(ui::TableView& table, const std::string& text,
                                                       const std::string& identifier) {
  auto cell = table.dequeueReusableCellWithIdentifier(identifier);
  // A new cell is made only when the table has none to reuse for the identifier; either way, only
  // the label text is set here.
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
  cell->textLabel()->setText(text);
  return cell;
}

gfx::Size Utils::getTextSize(const std::string& text, double width, double height) {
  gfx::Size size = gfx::TextLayout::measure(text, gfx::Font::system(17), width);
  // Only the height is clamped; the width is whatever the measurement returned.
  size.height = std::min(size.height, height);
  return size;
}

gfx::Size Utils::textSize(const std::string& text, gfx::Size constrainedSize, const gfx::Font& font,
                          gfx::LineBreakMode lineBreakMode) {
  if (text.empty()) return {};
  gfx::TextLayout layout(text, font);
  layout.setWidth(constrainedSize.width);
  layout.setLineBreakMode(lineBreakMode);
  gfx::Size size = layout.size();
  size.height = std::min(size.height, constrainedSize.height);
  // E.g. a laid-out 120.2 x 40.01 becomes 121 x 41.
  return ceilForSize(size);
}

gfx::Size Utils::ceilForSize(gfx::Size size) {
  return {std::ceil(static_cast<float>(size.width)), std::ceil(static_cast<float>(size.height))};
}

std::string Utils::RFC3986EncodeString(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Bytes are read as unsigned char, so c >> 4 and c & 15 always index 0 to 15, even for bytes
  // above 127.
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // E.g. a space gives "%20", and the two UTF-8 bytes of "é" give "%C3%A9". The output is at
      // most three times the input, the size reserved above.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> Utils::sockaddrToString(const sockaddr_in* address) {
  if (!address) return std::nullopt;
  char host[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address->sin_addr, host, sizeof host);
  return std::string(host) + ":" + std::to_string(ntohs(address->sin_port));
}

std::optional<Bytes> Utils::sockaddrFromHost(const std::string& host, unsigned port) {
  // The socket callers build IPv4 sockets, so only IPv4 answers are of use.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &result) != 0 || !result) {
    QLOG_INFO("getaddrinfo failed");
    return std::nullopt;
  }
  // Only the first result is copied, and it is copied before freeaddrinfo because ai_addr points
  // into the freed list.
  auto first = reinterpret_cast<const uint8_t*>(result->ai_addr);
  Bytes bytes(first, first + result->ai_addrlen);
  freeaddrinfo(result);
  return bytes;
}

std::optional<Bytes> Utils::sockaddrFromAddress(const std::string& address) {
  // Exactly one colon is accepted, so IPv6 text or a bare host is refused. The port goes through
  // intValue, so "host:abc" becomes port 0 and "host:80x" becomes port 80.
  auto parts = split(address, ':');
  if (parts.size() != 2) {
    QLOG_ERROR("error: unexpected address format {}", address);
    return std::nullopt;
  }
  return sockaddrFromHost(std::string(parts[0]), static_cast<unsigned>(intValue(parts[1])));
}

std::optional<std::string> Utils::hostOfAddress(const std::string& address) {
  std::string_view text = address;
  if (address.find("http://") != std::string::npos) {
    auto components = pathComponents(address);
    if (components.size() < 2) return std::nullopt;
    text = components[1];
  }
  auto parts = split(text, ':');
  if (parts.size() != 2) return std::nullopt;
  return std::string(parts[0]);
}

bool Utils::validateEmail(std::string_view address) {
  // A small state machine: allowed is the set of classes the next character may have, and kEnd in
  // it means the address may stop there.
  enum Class : unsigned { kWord = 1, kDot = 2, kAt = 4, kEnd = 8 };
  if (address.empty()) return false;
  unsigned allowed = kWord;
  bool seenAt = false;
  bool dotAfterAt = false;
  for (char raw : address) {
    // Only ASCII upper-case letters are folded; any other byte outside the listed classes,
    // non-ASCII included, rejects the address.
    char c = raw >= 'A' && raw <= 'Z' ? static_cast<char>(raw - 'A' + 'a') : raw;
    unsigned cls;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '_') {
      cls = kWord;
    } else if (c == '.') {
      cls = kDot;
    } else if (c == '@') {
      cls = kAt;
    } else {
      return false;
    }
    if ((cls == kAt && seenAt) || !(allowed & cls)) return false;
    if (cls == kWord) {
      allowed = !seenAt ? kWord | kDot | kAt : dotAfterAt ? kWord | kDot | kEnd : kWord | kDot;
    } else {
      if (cls == kAt) seenAt = true;
      if (cls == kDot && seenAt) dotAfterAt = true;
      allowed = kWord;
    }
  }
  return (allowed & kEnd) != 0;
}

std::string Utils::uniqueDeviceId() {
  // The machine's identifier, keyed for this program, so it does not reveal
  // the identifier other programs see; a random one where the machine has none.
  std::string machineId;
  // Reads the first whitespace-separated token; a missing or empty file leaves machineId empty,
  // and then every call returns a different random UUID.
  std::ifstream("/etc/machine-id") >> machineId;
  if (machineId.empty()) return GUID();
  gsize length = 32;
  guint8 digest[32];
  GHmac* hmac = g_hmac_new(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(machineId.data()), machineId.size());
  // The machine identifier is the HMAC key and the program's key string is the message; -1 makes
  // GLib read that string up to its NUL.
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(kDeviceIdKey), -1);
  g_hmac_get_digest(hmac, digest, &length);
  g_hmac_unref(hmac);
  // Shaped as a version 4 UUID.
  digest[6] = (digest[6] & 0x0F) | 0x40;
  digest[8] = (digest[8] & 0x3F) | 0x80;
  // uuidFromBytes reads only the first 16 of the 32 digest bytes.
  return uuidFromBytes(digest);
}

std::string Utils::GUID() {
  gchar* text = g_uuid_string_random();
  std::string out(text);
  g_free(text);
  // GLib gives lower-case hex; only a to f are raised, by the ASCII case distance of 32, to match
  // the upper case of uuidFromBytes.
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'a' && c <= 'f' ? c - 32 : c; });
  return out;
}

std::string Utils::NSDataToHex(const Bytes& data) {
  std::string out;
  char group[4];
  for (uint8_t b : data) {
    // Four bytes hold two hex digits, the blank and the NUL. The result ends with a blank, e.g.
    // {0x0A, 0xFF} gives "0a ff ".
    std::snprintf(group, sizeof group, "%02x ", b);
    out += group;
  }
  return out;
}

void Utils::logData(const Bytes& data, int32_t byteLimit) { logData(data, byteLimit, std::cout); }

void Utils::logData(const Bytes& data, int32_t byteLimit, std::ostream& out) {
  if (data.empty()) {
    out << "zero length data\n";
    return;
  }
  // A negative limit counts as 0, so non-empty data then prints nothing at all.
  size_t count = std::min(data.size(), static_cast<size_t>(std::max(byteLimit, 0)));
  char buffer[32];
  for (size_t line = 0; line < count; line += 16) {
    size_t n = std::min<size_t>(16, count - line);
    // The offset is decimal, padded to eight digits, so lines start 00000000, 00000016, 00000032.
    std::snprintf(buffer, sizeof buffer, "%08zu |", line);
    out << buffer;
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(buffer, sizeof buffer, " %02x", data[line + i]);
      out << buffer;
    }
    // A short last line gets three blanks per missing byte so its character column lines up; 5
    // bytes get 33 blanks.
    out << std::string((16 - n) * 3, ' ') << " | ";
    for (size_t i = 0; i < n; ++i) {
      uint8_t c = data[line + i];
      // Only ASCII 32 to 126 is shown as itself; other bytes appear as ".".
      out << (c < 32 || c > 126 ? '.' : static_cast<char>(c));
    }
    out << '\n';
  }
  out.flush();
}

void Utils::configureKeyedArchiverFor(const std::string& className, const std::string& prefix) {
  ArchiveClassRegistry::shared().configureKeyedArchiverFor(className, prefix);
}

}  // namespace quorlane
