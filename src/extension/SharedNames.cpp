#include "extension/SharedNames.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/TextCase.h"
#include "platform/foundation/TypeIdentifiers.h"

namespace quorlane {

namespace {

bool isLineBreak(char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// What follows the last "/" or "\" of `path`, control characters left out:
// a name a server suggests may hold a path, never one to follow.
std::string lastPart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string part = slash == std::string::npos ? path : path.substr(slash + 1);
  std::erase_if(part, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  return part;
}

// `text` with its %XX escapes decoded; as it stands when they do not decode
// to UTF-8.
std::string percentDecoded(const std::string& text) {
  gchar* decoded = g_uri_unescape_string(text.c_str(), nullptr);
  std::string result = decoded && g_utf8_validate(decoded, -1, nullptr) ? decoded : text;
  g_free(decoded);
  return result;
}

}  // namespace

std::string SharedNames::prefix(const std::string& text) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Count lead bytes only, so a character is never cut in half.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == kPrefixLength) return text.substr(0, i);
  }
  return text;
}

std::string SharedNames::firstLine(const std::string& text) {
  auto end = std::find_if(text.begin(), text.end(), isLineBreak);
  return std::string(text.begin(), end);
}

std::string SharedNames::trimLineBreaks(const std::string& text) {
  auto begin = std::find_if_not(text.begin(), text.end(), isLineBreak);
  auto end = std::find_if_not(text.rbegin(), text.rend(), isLineBreak).base();
  return begin < end ? std::string(begin, end) : std::string();
}

std::string SharedNames::withoutSlashes(const std::string& name) {
  std::string cleaned;
  std::copy_if(name.begin(), name.end(), std::back_inserter(cleaned), [](char c) { return c != '/' && c != '\\'; });
  return cleaned;
}

std::string SharedNames::fallback(const std::string& name) {
  bool blank = std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) || c == '.'; });
  return blank ? "Document" : name;
}

std::optional<std::string> SharedNames::webHost(const std::string& text) {
  std::string lower = lowercase(text);
  size_t start = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
  if (start == 0) return std::nullopt;
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) return std::nullopt;
  size_t end = text.find_first_of("/?#", start);
  std::string authority = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string host = authority;
  if (host.starts_with("[")) {
    auto close = host.find(']');
    if (close == std::string::npos) return std::nullopt;
    host = host.substr(1, close - 1);
  } else if (auto colon = host.find(':'); colon != std::string::npos) {
    host.erase(colon);
  }
  if (host.empty()) return std::nullopt;
  return host;
}

std::optional<std::string> SharedNames::linkedDocumentName(const std::string& url, const std::string& suggestedName,
                                                            const std::string& mediaType) {
  std::string name = lastPart(suggestedName);
  if (fallback(name) != name) {
    const size_t start = url.find("://");
    const size_t path = url.find('/', start == std::string::npos ? 0 : start + 3);
    const size_t end = url.find_first_of("?#", path);
    name = path == std::string::npos ? std::string()
                                     : lastPart(percentDecoded(url.substr(path, end == std::string::npos ? end : end - path)));
  }
  if (fallback(name) != name) name = webHost(url).value_or(fallback(name));
  if (uttype::isPagedDocument(uttype::documentKind(uttype::lowerExtension(name)))) return name;
  auto extension = uttype::documentExtensionForMediaType(mediaType);
  if (!extension) return std::nullopt;
  return name + "." + *extension;
}

}  // namespace quorlane
