#include "extension/ItemProvider.h"

#include "platform/foundation/TypeIdentifiers.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

void ItemProvider::registerItem(std::string typeIdentifier, Loader loader) {
  types_.push_back(std::move(typeIdentifier));
  loaders_.push_back(std::move(loader));
}

bool ItemProvider::hasItemConformingToTypeIdentifier(const std::string& typeIdentifier) const {
  for (const auto& type : types_) {
    if (uttype::conformsTo(type, typeIdentifier)) return true;
  }
  return false;
}

void ItemProvider::loadItemForTypeIdentifier(const std::string& typeIdentifier, Completion completion) const {
  for (size_t i = 0; i < types_.size(); ++i) {
    if (!uttype::conformsTo(types_[i], typeIdentifier)) continue;
    dispatch::global([loader = loaders_[i], completion = std::move(completion)] {
      std::string error;
      SharedItem item = loader(error);
      if (std::holds_alternative<std::monostate>(item)) {
        completion(std::monostate{}, error.empty() ? std::string("The item could not be loaded.") : error);
      } else {
        completion(std::move(item), std::nullopt);
      }
    });
    return;
  }
  dispatch::global([completion = std::move(completion), typeIdentifier] {
    completion(std::monostate{}, "The item is not available as " + typeIdentifier + ".");
  });
}

}  // namespace quorlane
