#pragma once
// The general pasteboard: plain text, an image and a web archive (HTML with
// the address it came from, as a binary property list under the key
// "WebMainResource"). With a window, text comes from and goes to the
// window system's clipboard (on X read by our own requestor, which takes a
// large text in increments), which offers nothing else to read here; the
// other kinds, and everything when there is no window, live in the
// program's own store, which a headless script or test fills.
// Main thread only.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace quorlane::ui {

class Pasteboard {
 public:
  static constexpr const char* kWebArchiveType = "Apple Web Archive pasteboard type";
  static constexpr const char* kTextType = "public.utf8-plain-text";
  static constexpr const char* kPngType = "public.png";

  // The most text read from the window system's clipboard: as much as a
  // text file that is printed.
  static constexpr size_t kMaxTextBytes = size_t(4) << 20;

  static Pasteboard& generalPasteboard();

  // The kinds present, as type names.
  std::vector<std::string> types() const;
  std::optional<std::string> string() const;
  // Why the last string() found no text although the clipboard offers one
  // (over kMaxTextBytes, an owner that does not answer); none otherwise.
  const std::optional<std::string>& stringProblem() const { return stringProblem_; }
  void setString(const std::string& text);
  // Null when no image is present.
  gfx::Image image() const;
  void setImage(const gfx::Image& image);
  std::optional<Bytes> dataForPasteboardType(const std::string& type) const;
  void setData(const Bytes& data, const std::string& type);
  // Puts `html` on the pasteboard as a web archive of the page at `url`.
  void setHTML(const std::string& html, const std::string& url);
  // Empties the program's own store.
  void clear();

  // The archive the design's readers expect: {"WebMainResource":
  // {"WebResourceData": html, "WebResourceURL": url, "WebResourceMIMEType":
  // "text/html", "WebResourceTextEncodingName": "UTF-8"}}.
  static Bytes webArchiveData(const std::string& html, const std::string& url);

 private:
  Pasteboard() = default;
  bool usesWindowClipboard() const;

  std::optional<std::string> text_;
  mutable std::optional<std::string> stringProblem_;
  gfx::Image image_;
  std::optional<Bytes> webArchive_;
};

}  // namespace quorlane::ui
