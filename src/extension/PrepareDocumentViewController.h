#pragma once
// The extension's first screen: turns every shared attachment into an item
// operation, runs them one at a time, then opens the Done screen. Cancel or
// the first failure stops the queue.

#include <memory>
#include <string>

#include "extension/OperationQueue.h"
#include "extension/ProviderOperationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace quorlane {

class ExtensionContext;

class PrepareDocumentViewController : public ui::ViewController, public ProviderOperationDelegate {
 public:
  PrepareDocumentViewController(std::shared_ptr<ExtensionContext> context, std::string bundleIdentifier);
  ~PrepareDocumentViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void cancelButtonTouched();
  void providerOperationDidFaileWithError(const ExtensionError& error) override;
  void showError(const std::string& message);
  void performSegueWithIdentifier(const std::string& identifier);

  extension::OperationQueue& processingQueue() { return *processingQueue_; }

 private:
  void enqueueOperations();
  std::weak_ptr<PrepareDocumentViewController> weakSelf();

  std::shared_ptr<ExtensionContext> context_;
  std::string bundleIdentifier_;
  std::unique_ptr<extension::OperationQueue> processingQueue_;
  std::shared_ptr<ui::Button> cancelButton_;
};

}  // namespace quorlane
