#include "extension/PrepareDocumentViewController.h"

#include "extension/DoneViewController.h"
#include "extension/ExtensionContext.h"
#include "extension/ProviderOperation.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"

namespace quorlane {

PrepareDocumentViewController::PrepareDocumentViewController(std::shared_ptr<ExtensionContext> context,
                                                             std::string bundleIdentifier)
    : context_(std::move(context)), bundleIdentifier_(std::move(bundleIdentifier)) {}

PrepareDocumentViewController::~PrepareDocumentViewController() {
  // Stops the queue's thread before the screen it reports to is gone.
  processingQueue_.reset();
  QLOG_INFO("Extension deallocated");
}

std::weak_ptr<PrepareDocumentViewController> PrepareDocumentViewController::weakSelf() {
  return std::static_pointer_cast<PrepareDocumentViewController>(shared());
}

void PrepareDocumentViewController::loadView() {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
  root->setBackgroundColor(ui::Color::whiteColor());
  setView(root);
  auto label = std::make_shared<ui::Label>(ui::Rect{20, 120, 280, 24});
  label->setText(localized("extension.preparing"));
  label->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(label);
  auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  spinner->setFrame({150, 160, 20, 20});
  spinner->startAnimating();
  root->addSubview(spinner);
  cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
  cancelButton_->setFrame({100, 220, 120, 44});
  cancelButton_->setTitle(localized("extension.cancel"), ui::controlstate::Normal);
  cancelButton_->addTarget([this](ui::Control&) { cancelButtonTouched(); }, ui::controlevent::TouchUpInside);
  root->addSubview(cancelButton_);
}

void PrepareDocumentViewController::viewDidLoad() {
  cancelButton_->layer().setCornerRadius(10);
  processingQueue_ = std::make_unique<extension::OperationQueue>(1);
  dispatch::main([weak = weakSelf()] {
    if (auto self = weak.lock()) self->enqueueOperations();
  });
}

void PrepareDocumentViewController::enqueueOperations() {
  for (const auto& item : context_->inputItems()) {
    for (const auto& attachment : item.attachments) {
      auto operation = ProviderOperation::initWithItemProvider(attachment);
      if (!operation) continue;
      operation->setOperationDelegate(weakSelf());
      processingQueue_->addOperation(operation);
    }
  }
  processingQueue_->addOperationWithBlock([weak = weakSelf()] {
    dispatch::main([weak] {
      if (auto self = weak.lock()) self->performSegueWithIdentifier("openDone");
    });
  });
}

void PrepareDocumentViewController::performSegueWithIdentifier(const std::string& identifier) {
  if (identifier != "openDone") return;
  if (unattended_) {
    context_->completeRequestReturningItems();
    return;
  }
  presentViewController(std::make_shared<DoneViewController>(context_, bundleIdentifier_), true);
}

void PrepareDocumentViewController::cancelButtonTouched() {
  processingQueue_->cancelAllOperations();
  context_->cancelRequest();
}

void PrepareDocumentViewController::providerOperationDidFaileWithError(const ExtensionError& error) {
  // Cancelled at once, on this thread, so that nothing after the failure starts.
  processingQueue_->cancelAllOperations();
  dispatch::main([weak = weakSelf(), message = error.localizedDescription] {
    if (auto self = weak.lock()) self->showError(message);
  });
}

void PrepareDocumentViewController::showError(const std::string& message) {
  if (unattended_) {
    context_->failRequest(message);
    return;
  }
  auto alert = ui::AlertController::alertControllerWithTitle(localized("extension.error"), message,
                                                             ui::AlertControllerStyle::Alert);
  alert->addAction(ui::AlertAction::actionWithTitle(localized("extension.close"), ui::AlertActionStyle::Cancel,
                                                    [context = context_](ui::AlertAction&) { context->cancelRequest(); }));
  presentViewController(alert, true);
}

}  // namespace quorlane
