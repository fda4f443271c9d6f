/*
 * Serves the general pasteboard from two places: when SDL's video is up, text goes through the
 * window system's clipboard (read under X by X11Clipboard with a size limit, elsewhere by SDL),
 * and otherwise through text_. The image and web archive always sit in the program's own fields.
 * The single instance is created on first use and never destroyed.
 */
#include "platform/ui/Pasteboard.h"

#include <SDL.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string_view>

#include "platform/foundation/Localization.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/X11Clipboard.h"

namespace quorlane::ui {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard* pasteboard = new Pasteboard();
  return *pasteboard;
}

bool Pasteboard::usesWindowClipboard() const { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> types;
  if (string()) types.emplace_back(kTextType);
  if (!image().isNull()) types.emplace_back(kPngType);
  if (webArchive_) types.emplace_back(kWebArchiveType);
  return types;
}

std::optional<std::string> Pasteboard::string() const {
  // Cleared on every call, so it describes only this read; only the X path sets it.
  stringProblem_.reset();
  if (!usesWindowClipboard()) return text_;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "x11") {
    auto read = X11Clipboard::readText(kMaxTextBytes, localized("clipboard.text-too-large"));
    stringProblem_ = std::move(read.problem);
    return std::move(read.text);
  }
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* text = SDL_GetClipboardText();
  std::optional<std::string> out;
  // An empty clipboard text counts as none.
  if (text && *text) out = std::string(text);
  SDL_free(text);
  return out;
}

void Pasteboard::setString(const std::string& text) {
  if (usesWindowClipboard()) {
    // With a window the text goes only to the clipboard; text_ keeps its earlier value.
    SDL_SetClipboardText(text.c_str());
  } else {
    text_ = text;
  }
}

gfx::Image Pasteboard::image() const { return image_; }
void Pasteboard::setImage(const gfx::Image& image) { image_ = image; }

std::optional<Bytes> Pasteboard::dataForPasteboardType(const std::string& type) const {
  // Images are not offered as bytes here; only the archive and text are.
  if (type == kWebArchiveType) return webArchive_;
  if (type == kTextType) {
    auto text = string();
    if (text) return Bytes(text->begin(), text->end());
  }
  return std::nullopt;
}

void Pasteboard::setData(const Bytes& data, const std::string& type) {
  // Types other than these three are dropped without effect.
  if (type == kWebArchiveType) {
    webArchive_ = data;
  } else if (type == kTextType) {
    setString(std::string(data.begin(), data.end()));
  } else if (type == kPngType) {
    image_ = gfx::ImageDecoder::decode(data);
  }
}

void Pasteboard::setHTML(const std::string& html, const std::string& url) {
  webArchive_ = webArchiveData(html, url);
}

void Pasteboard::clear() {
  text_.reset();
  image_ = gfx::Image();
  webArchive_.reset();
}

Bytes Pasteboard::webArchiveData(const std::string& html, const std::string& url) {
  plist_t resource = plist_new_dict();
  plist_dict_set_item(resource, "WebResourceData", plist_new_data(html.data(), html.size()));
  plist_dict_set_item(resource, "WebResourceURL", plist_new_string(url.c_str()));
  plist_dict_set_item(resource, "WebResourceMIMEType", plist_new_string("text/html"));
  plist_dict_set_item(resource, "WebResourceTextEncodingName", plist_new_string("UTF-8"));
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "WebMainResource", resource);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  // Copied out before the library's buffer is freed; freeing root releases the nested resource
  // dictionary too, since set_item handed it over.
  Bytes out(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
  plist_to_bin_free(bytes);
  plist_free(root);
  return out;
}

}  // namespace quorlane::ui
