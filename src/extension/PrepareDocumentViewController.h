#pragma once
// The extension's first screen: turns every shared attachment into an item
// operation, runs them one at a time, then opens the Done screen. Cancel or
// the first failure stops the queue. Run unattended, it ends the request
// itself where a user would tap.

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
  // Nobody will tap Done or close an error: the last item stored completes
  // the request, and a failure fails it with its text.
  void setUnattended(bool unattended) { unattended_ = unattended; }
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
  bool unattended_ = false;
};

}  // namespace quorlane
