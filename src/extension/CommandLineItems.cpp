/*
 * Turns one command-line argument, or the file given with "--image" or "--page", into an
 * ItemProvider whose registered loader produces the shared item when asked. Each loader reports
 * failure by writing its error string and returning std::monostate. itemForArgument picks one case
 * in a fixed order: a regular file, then a path-like or existing non-file, then a web address, and
 * otherwise plain text. The "--image" and "--page" files are read only when their loader runs, not
 * when the provider is built.
 */
#include "extension/CommandLineItems.h"

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/util/NamedFileProblem.h"
#include "extension/SharedNames.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/graphics/ImageDecoder.h"

namespace quorlane {

namespace {

namespace fs = std::filesystem;

// An empty file gives an empty vector, not none; only a file that cannot be opened sets the error.
std::optional<std::vector<uint8_t>> readFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Cannot read " + path + ".";
    return std::nullopt;
  }
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "~/" as a shell would expand it; every other argument as it stands.
std::string expandHome(const std::string& argument) {
  // With HOME=/home/u, "~/a.pdf" becomes "/home/u/a.pdf", while "~" alone or "~user/x" stays as
  // written. An unset or empty HOME leaves every argument unchanged.
  const char* home = std::getenv("HOME");
  if (!argument.starts_with("~/") || !home || !*home) return argument;
  return (fs::path(home) / argument.substr(2)).string();
}

std::string fileURLString(const fs::path& path) { return "file://" + path.string(); }

// Text that names a file rather than being one to print.
bool looksLikePath(const std::string& text) {
  // A relative "docs/a.pdf" fails this test; it is treated as a path only when fs::exists finds
  // it.
  return text.starts_with("/") || text.starts_with("./") || text.starts_with("../") || text.starts_with("~/");
}

// The image type of a file by its extension, else by its first bytes (a
// photo saved without extension is still a photo).
std::optional<std::string> imageTypeOfFile(const fs::path& path) {
  std::string extension = path.extension().string();
  if (!extension.empty()) {
    // The leading dot is dropped, so ".jpg" is looked up as "jpg".
    if (auto type = uttype::imageTypeForExtension(extension.substr(1))) return type;
  }
  std::ifstream in(path, std::ios::binary);
  uint8_t head[16] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // gcount is the count actually read, so a file shorter than 16 bytes is sniffed with its true
  // length.
  return gfx::ImageDecoder::typeIdentifier(head, size_t(in.gcount()));
}

}  // namespace

std::shared_ptr<ItemProvider> CommandLineItems::itemForArgument(const std::string& argument) {
  auto provider = std::make_shared<ItemProvider>();
  std::error_code code;
  const std::string path = expandHome(argument);
  // The error_code overloads turn a missing or unreadable path into false instead of an exception.
  if (fs::is_regular_file(path, code)) {
    fs::path file = fs::absolute(path, code);
    ItemURL url{fileURLString(file), file};
    auto deliver = [url](std::string&) -> SharedItem { return url; };
    // The image type is registered before the file URL, and both deliver the same ItemURL copy.
    if (auto imageType = imageTypeOfFile(file)) provider->registerItem(*imageType, deliver);
    provider->registerItem(uttype::kFileURL, deliver);
  } else if (looksLikePath(argument) || fs::exists(path, code)) {
    // A file that is not there is an error to show, never text to print.
    bool exists = fs::exists(path, code);
    // Existence is checked once, when the provider is built: a directory gives notAFile, a missing
    // path gives doesNotExist.
    provider->registerItem(uttype::kFileURL, [argument, exists](std::string& error) -> SharedItem {
      error = exists ? NamedFileProblem::notAFile(argument) : NamedFileProblem::doesNotExist(argument);
      return std::monostate{};
    });
  } else if (SharedNames::webHost(argument)) {
    // Only a web address is a link to load; any other text, "Note: ..." or
    // a mailto: address among it, is a note.
    provider->registerItem(uttype::kURL, [argument](std::string&) -> SharedItem { return ItemURL{argument, {}}; });
  } else {
    // Any text that is neither a path nor a web address is delivered unchanged.
    provider->registerItem(uttype::kPlainText, [argument](std::string&) -> SharedItem { return argument; });
  }
  return provider;
}

std::shared_ptr<ItemProvider> CommandLineItems::imageObjectFromFile(const std::string& path) {
  auto provider = std::make_shared<ItemProvider>();
  std::string extension = fs::path(path).extension().string();
  // A name without an extension passes an empty string, and an unknown type falls back to the
  // generic image type.
  auto type = uttype::imageTypeForExtension(extension.empty() ? extension : extension.substr(1));
  provider->registerItem(type.value_or(uttype::kImage), [path](std::string& error) -> SharedItem {
    auto bytes = readFile(path, error);
    if (!bytes) return std::monostate{};
    gfx::Image image = gfx::ImageDecoder::decode(*bytes, &error);
    if (image.isNull()) {
      // This replaces any text the decoder left in error with one fixed message.
      error = "The image could not be read.";
      return std::monostate{};
    }
    return image;
  });
  return provider;
}

std::shared_ptr<ItemProvider> CommandLineItems::pageResultsFromFile(const std::string& path) {
  auto provider = std::make_shared<ItemProvider>();
  provider->registerItem(uttype::kPropertyList, [path](std::string& error) -> SharedItem {
    auto bytes = readFile(path, error);
    if (!bytes) return std::monostate{};
    plist_t root = nullptr;
    // root starts null, so a parse that yields nothing skips the dictionary branch below.
    plist_from_memory(reinterpret_cast<const char*>(bytes->data()), static_cast<uint32_t>(bytes->size()), &root);
    ValueDict results;
    if (root && plist_get_node_type(root) == PLIST_DICT) {
      // Only string values of these three keys are kept; a missing key or another value type is
      // skipped.
      for (const char* key : {"htmlBody", "siteUrl", "htmlTitle"}) {
        plist_t node = plist_dict_get_item(root, key);
        if (!node || plist_get_node_type(node) != PLIST_STRING) continue;
        char* text = nullptr;
        plist_get_string_val(node, &text);
        if (text) results[key] = Value(std::string(text));
        // The string is copied into the Value first, so freeing the buffer here leaves the result
        // intact.
        std::free(text);
      }
    }
    if (root) plist_free(root);
    // One readable key is enough; a dictionary without any of the three strings counts as
    // unreadable.
    if (results.empty()) {
      error = "The page results could not be read.";
      return std::monostate{};
    }
    return results;
  });
  return provider;
}

}  // namespace quorlane
