#include "screens/wizard/WizardTestPageController.h"

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/TestPageProvider.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/settings/PrintSettingsController.h"
#include "screens/views/RadioGroup.h"
#include "screens/wizard/WizardCompletedController.h"
#include "screens/wizard/WizardTestPageResultController.h"

namespace quorlane {

void WizardTestPageController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.test-print.title"));
  auto text = addTextLabel(localized("wizard.test-print.text"));
  radioGroup_ = addOptionGroup({"wizard.test-print.option.skip", "wizard.test-print.option.print"}, *text);

  double width = view()->width();
  auto line = ui::make<ui::View>(ui::Rect{0, radioGroup_->bottom() + 10, width, 2});
  line->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  line->setBackgroundColor(ui::Color::lightGrayColor());
  scrollView()->addSubview(line);

  pageProvider_ = std::make_shared<TestPageProvider>();
  settingsController_ = PrintSettingsController::create();
  settingsController_->setExtraSection(pageProvider_->extraSection());
  settingsController_->setWizard(true);
  settingsController_->setCustomNavigationController(customNavigationController());
  auto& table = settingsController_->tableView();
  table->setFrame({0, line->top() + 2, width, settingsController_->tableHeight()});
  table->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  table->setScrollEnabled(false);
  scrollView()->addSubview(table);
  setContentHeight(table->bottom());

  addNextButton(localized("wizard.buttons.next"));
  addBackButton(localized("wizard.buttons.back"));
  btnNext()->setEnabled(false);

  std::weak_ptr<WizardTestPageController> weak = std::static_pointer_cast<WizardTestPageController>(shared());
  finishedObserver_ = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kPrintFinishedNotification, globals().printManager.get(), [weak](const Notification&) {
        if (auto page = weak.lock()) page->printManager_PrintFinished();
      });
}

void WizardTestPageController::btnNext_Touched() {
  if (chose(*radioGroup_, "wizard.test-print.option.print")) {
    printTestPage();
  } else {
    push(std::make_shared<WizardCompletedController>());
  }
}

void WizardTestPageController::printTestPage() {
  auto& manager = globals().printManager;
  if (!manager || manager->isPrinting()) return;
  // The test page is one page and goes out whole; the document the
  // preview shows, with its page choice, is the manager's again afterwards.
  manager->printBorrowed(pageProvider_, {1});
  // A refusal (no printer, printer offline) starts no job and posts nothing.
  awaitingJob_ = manager->isPrinting();
}

void WizardTestPageController::printManager_PrintFinished() {
  if (!awaitingJob_) return;
  awaitingJob_ = false;
  push(std::make_shared<WizardTestPageResultController>());
}

}  // namespace quorlane
