#pragma once
// One shared attachment: the types it can be delivered as and, for each, how
// to deliver the item. Loads complete on a worker thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace quorlane {

// An address; `file` is set for file URLs.
struct ItemURL {
  std::string absoluteString;
  std::optional<std::filesystem::path> file;
};

// What a load delivers: an image object, a URL, a text or a dictionary.
using SharedItem = std::variant<std::monostate, gfx::Image, ItemURL, std::string, ValueDict>;

class ItemProvider {
 public:
  // Delivers the item, or none with an error text.
  using Loader = std::function<SharedItem(std::string& error)>;
  using Completion = std::function<void(SharedItem item, std::optional<std::string> error)>;

  void registerItem(std::string typeIdentifier, Loader loader);
  const std::vector<std::string>& registeredTypeIdentifiers() const { return types_; }
  bool hasItemConformingToTypeIdentifier(const std::string& typeIdentifier) const;
  // Runs the loader of the first registered type conforming to `typeIdentifier`.
  void loadItemForTypeIdentifier(const std::string& typeIdentifier, Completion completion) const;

 private:
  std::vector<std::string> types_;
  std::vector<Loader> loaders_;
};

// One input item of a share request and its attachments.
struct ExtensionItem {
  std::vector<std::shared_ptr<ItemProvider>> attachments;
};

}  // namespace quorlane
