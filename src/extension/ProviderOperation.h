#pragma once
// The work for one shared attachment: picks the operation for the
// attachment's types, loads its item on the queue's thread and reports
// failures to its delegate. ImageOperation and DocumentOperation do the
// writing.

#include <memory>
#include <optional>
#include <semaphore>
#include <string>

#include "extension/ItemProvider.h"
#include "extension/Operation.h"
#include "extension/ProviderOperationDelegate.h"

namespace quorlane {

class ProviderOperation : public Operation {
 public:
  // An ImageOperation or DocumentOperation for the provider, or null when it
  // offers no type the extension handles.
  static std::shared_ptr<ProviderOperation> initWithItemProvider(std::shared_ptr<ItemProvider> itemProvider);
  // The first image type the provider conforms to.
  static std::optional<std::string> imageTypeForProvider(const ItemProvider& itemProvider);

  std::weak_ptr<ProviderOperationDelegate> operationDelegate() const { return operationDelegate_; }
  void setOperationDelegate(std::weak_ptr<ProviderOperationDelegate> delegate) {
    operationDelegate_ = std::move(delegate);
  }
  const std::shared_ptr<ItemProvider>& itemProvider() const { return itemProvider_; }
  void setItemProvider(std::shared_ptr<ItemProvider> provider) { itemProvider_ = std::move(provider); }
  const std::string& typeIdentifier() const { return typeIdentifier_; }
  void setTypeIdentifier(std::string type) { typeIdentifier_ = std::move(type); }

  // The item for typeIdentifier, waiting on this thread until it is
  // delivered; a failed load reports its error and answers an empty item.
  SharedItem loadItem();

 protected:
  void delegateError(const ExtensionError& error);

  std::counting_semaphore<> semaphore_{0};

 private:
  std::weak_ptr<ProviderOperationDelegate> operationDelegate_;
  std::shared_ptr<ItemProvider> itemProvider_;
  std::string typeIdentifier_;
};

}  // namespace quorlane
