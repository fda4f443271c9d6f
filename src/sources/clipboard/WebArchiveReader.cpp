#include "sources/clipboard/WebArchiveReader.h"

#include <glib.h>
#include <plist/plist.h>

#include <cstring>

#include "platform/foundation/archive/BinaryPlistValidator.h"

namespace quorlane {

namespace {
constexpr const char* kBinaryMagic = "bplist00";
}  // namespace

std::optional<WebArchivePage> WebArchiveReader::read(const Bytes& data, std::string* error) {
  const bool binary = data.size() >= 8 && std::memcmp(data.data(), kBinaryMagic, 8) == 0;
  if (binary) {
    if (auto problem = BinaryPlistValidator::validate(data.data(), data.size())) {
      if (error) *error = "The web archive could not be read: " + *problem;
      return std::nullopt;
    }
  }
  plist_t root = nullptr;
  if (!data.empty()) plist_from_memory(reinterpret_cast<const char*>(data.data()), uint32_t(data.size()), &root);
  if (!root) {
    if (error) *error = "The web archive is not a property list.";
    return std::nullopt;
  }
  WebArchivePage page;
  plist_t resource = plist_get_node_type(root) == PLIST_DICT ? plist_dict_get_item(root, "WebMainResource") : nullptr;
  if (resource && plist_get_node_type(resource) == PLIST_DICT) {
    if (plist_t url = plist_dict_get_item(resource, "WebResourceURL"); url && plist_get_node_type(url) == PLIST_STRING) {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(url, &length);
      page.url.assign(text, size_t(length));
    }
    if (plist_t html = plist_dict_get_item(resource, "WebResourceData"); html && plist_get_node_type(html) == PLIST_DATA) {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(html, &length);
      if (g_utf8_validate(bytes, gssize(length), nullptr)) page.html = std::string(bytes, size_t(length));
    }
  }
  plist_free(root);
  return page;
}

}  // namespace quorlane
