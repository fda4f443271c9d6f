#include "extension/ProviderOperation.h"

#include <mutex>

#include "extension/DocumentOperation.h"
#include "extension/ImageOperation.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

std::optional<std::string> ProviderOperation::imageTypeForProvider(const ItemProvider& itemProvider) {
  for (const char* type : {uttype::kJPEG, uttype::kJPEG2000, uttype::kTIFF, uttype::kGIF, uttype::kPNG, uttype::kBMP}) {
    if (itemProvider.hasItemConformingToTypeIdentifier(type)) return type;
  }
  return std::nullopt;
}

std::shared_ptr<ProviderOperation> ProviderOperation::initWithItemProvider(std::shared_ptr<ItemProvider> itemProvider) {
  if (!itemProvider) return nullptr;
  std::shared_ptr<ProviderOperation> operation;
  std::optional<std::string> type = imageTypeForProvider(*itemProvider);
  if (type) {
    operation = std::make_shared<ImageOperation>();
  } else {
    // The last document type the provider conforms to wins: a file URL loads as a URL.
    for (const char* candidate : {uttype::kPropertyList, uttype::kFileURL, uttype::kPlainText, uttype::kURL}) {
      if (itemProvider->hasItemConformingToTypeIdentifier(candidate)) type = candidate;
    }
    if (!type) return nullptr;
    operation = std::make_shared<DocumentOperation>();
  }
  operation->setItemProvider(std::move(itemProvider));
  operation->setTypeIdentifier(*type);
  return operation;
}

SharedItem ProviderOperation::loadItem() {
  struct Delivery {
    std::mutex mutex;
    SharedItem item;
    std::optional<std::string> error;
  };
  auto delivery = std::make_shared<Delivery>();
  // The completion keeps the operation alive: a cancelled one may stop waiting first.
  auto self = std::static_pointer_cast<ProviderOperation>(shared_from_this());
  itemProvider_->loadItemForTypeIdentifier(typeIdentifier_, [self, delivery](SharedItem item,
                                                                             std::optional<std::string> error) {
    {
      std::lock_guard lock(delivery->mutex);
      delivery->item = std::move(item);
      delivery->error = std::move(error);
    }
    self->semaphore_.release();
  });
  semaphore_.acquire();
  std::lock_guard lock(delivery->mutex);
  if (delivery->error) {
    delegateError(ExtensionError::withDescription(*delivery->error));
    return std::monostate{};
  }
  return std::move(delivery->item);
}

void ProviderOperation::delegateError(const ExtensionError& error) {
  auto delegate = operationDelegate_.lock();
  if (!delegate) return;
  delegate->providerOperationDidFaileWithError(error);
  // The delegate owns the queue this thread belongs to: it must never be
  // destroyed here, so the last hold on it is let go on the main thread.
  dispatch::main([delegate = std::move(delegate)] {});
}

}  // namespace quorlane
