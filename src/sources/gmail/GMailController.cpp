#include "sources/gmail/GMailController.h"

#include <algorithm>
#include <map>

#include "core/analytics/VNTAnalytics.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextCase.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/kits/signin/ServiceCall.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/views/TableHeaderView.h"
#include "sources/cloud/GoogleSignInButton.h"
#include "sources/gmail/GmailDetailController.h"
#include "sources/gmail/GmailHelper.h"
#include "sources/mail/EmailMessageController.h"

namespace quorlane {

namespace {
constexpr double kHeaderHeight = 60;
}  // namespace

GMailController::~GMailController() {
  if (helper_) GmailHelper::gmailService().cancelAll();
}

void GMailController::willMoveToParentViewController(ui::ViewController* parent) {
  CustomTableViewController::willMoveToParentViewController(parent);
  if (!parent && helper_) GmailHelper::gmailService().cancelAll();
}

void GMailController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  helper_ = GmailHelper::shared();
  VNTAnalytics::log("source_open_google_gmail");
  setTitle("Gmail");
  // The message screen fetches a Gmail attachment through the helper.
  EmailMessageController::setGmailAttachmentLoader(
      [](const std::string& attachmentId, const std::string& messageId, const std::string& fileName,
         std::function<void()> done) {
        return GmailHelper::shared()->loadMessageAttachment(attachmentId, messageId, fileName, std::move(done));
      });

  double width = view()->width();
  std::weak_ptr<GMailController> weak = std::static_pointer_cast<GMailController>(shared());
  btnSignOut_ = ui::make<AlphaButton>(ui::Rect{0, 0, width, kHeaderHeight});
  btnSignOut_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  btnSignOut_->setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
  btnSignOut_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnSignOut_Touched();
      },
      ui::controlevent::TouchUpInside);
  btnSignOut_->setAlpha(0);
  view()->addSubview(btnSignOut_);
  googleSignInButton_ = ui::make<GoogleSignInButton>(ui::Rect{0, 6, width, 48});
  googleSignInButton_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  googleSignInButton_->setAlpha(0);
  view()->addSubview(googleSignInButton_);
  auto line = ui::make<ui::View>(ui::Rect{0, kHeaderHeight, width, 1});
  line->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  line->setBackgroundColor(ui::Color::systemGrayColor());
  view()->addSubview(line);

  auto& table = tableView();
  if (DeviceTraits::isTablet()) {
    loadingProgressView_ = GmailHelper::loadMessagesViewWithHeight(Utils::isPortrait() ? 899 : 643, 220, 40);
  } else {
    loadingProgressView_ = GmailHelper::loadMessagesViewWithHeight(view()->height(), width, 40);
  }
  table->addSubview(loadingProgressView_);
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  ui::Rect frame = table->frame();
  table->setFrame({frame.x(), frame.y() + kHeaderHeight + 1, frame.width(), frame.height() - kHeaderHeight - 1});
  table->setAlwaysBounceVertical(false);
  table->setTableFooterView(ui::make<ui::View>());

  auto& center = NotificationCenter::defaultCenter();
  listObserver_ = center.addObserver(GmailHelper::kListLoadFinished, nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->loadFinished();
  });
  listFailureObserver_ = center.addObserver(GmailHelper::kListLoadFailed, nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->loadFailed();
  });
  refreshObserver_ = center.addObserver(GmailHelper::kRefreshButton, nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->refreshButton();
  });

  auto& signIn = kits::GoogleSignIn::sharedInstance();
  signIn.setDelegate(helper_);
  signIn.setScopes({GmailHelper::kScope});
  helper_->signInSilently();
}

void GMailController::viewWillLayoutSubviews() {
  CustomTableViewController::viewWillLayoutSubviews();
  if (!loadingProgressView_ || !DeviceTraits::isTablet() || !Utils::isPortrait()) return;
  auto frame = loadingProgressView_->frame();
  loadingProgressView_->setFrame({110 - frame.width() / 2, 40, frame.width(), frame.height()});
}

void GMailController::refreshButton() {
  std::weak_ptr<GMailController> weak = std::static_pointer_cast<GMailController>(shared());
  dispatch::main([weak] {
    auto self = weak.lock();
    if (!self) return;
    const auto& session = self->helper_->session();
    if (GoogleSignInButton::showAccountState(*self->btnSignOut_, *self->googleSignInButton_, session)) return;
    ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    self->loadingProgressView_->removeFromSuperview();
    self->labelsList_.clear();
    self->tableView()->reloadData();
  });
}

void GMailController::loadFinished() {
  loadingProgressView_->removeFromSuperview();
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  const auto& labels = helper_->labelsListArray();
  labelsList_.insert(labelsList_.end(), labels.begin(), labels.end());
  tableView()->reloadData();
}

void GMailController::loadFailed() {
  loadingProgressView_->removeFromSuperview();
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
}

void GMailController::btnSignOut_Touched() {
  kits::GoogleSignIn::sharedInstance().signOut();
  // Nothing of the account stays beside the list: the mail shown in the
  // detail column goes with it.
  if (DeviceTraits::isTablet()) {
    auto blank = std::make_shared<ui::ViewController>();
    blank->view()->setBackgroundColor(ui::Color::whiteColor());
    pushDetailController(blank);
  }
  refreshButton();
}

std::string GMailController::nameForSystemLabel(const std::string& name) {
  static const std::map<std::string, std::string> keys = {
      {"draft", "gmail.draft"},
      {"unread", "gmail.unread"},
      {"inbox", "gmail.inbox"},
      {"trash", "gmail.trash"},
      {"important", "gmail.important"},
      {"sent", "gmail.sent"},
      {"spam", "gmail.spam"},
      {"starred", "gmail.starred"},
      {"category_updates", "gmail.cat.updates"},
      {"category_promotions", "gmail.cat.promotions"},
      {"category_social", "gmail.cat.social"},
      {"category_personal", "gmail.cat.personal"},
      {"category_forums", "gmail.cat.forums"},
      {"chat", "gmail.chat"},
  };
  auto it = keys.find(lowercase(name));
  return it == keys.end() ? name : localized(it->second);
}

int GMailController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(labelsList_.size()); }

std::shared_ptr<ui::TableViewCell> GMailController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier("Cell");
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "Cell");
    if (DeviceTraits::isTablet()) {
      cell->textLabel()->setTextColor(ui::Color::blackColor());
    } else {
      cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
  }
  if (size_t(path.row) < labelsList_.size()) {
    cell->textLabel()->setText(nameForSystemLabel(kits::stringField(labelsList_[size_t(path.row)], "name")));
  }
  return cell;
}

std::optional<double> GMailController::tableView_heightForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::preferredHeight();
}

std::shared_ptr<ui::View> GMailController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::headerWithWidth(view()->width(), localized("email.mailboxes"));
}

void GMailController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  helper_->setNextPageToken(std::nullopt);
  table.deselectRowAtIndexPath(path, false);
  if (size_t(path.row) >= labelsList_.size()) return;
  auto detail = std::make_shared<GmailDetailController>();
  detail->setLabelID(kits::stringField(labelsList_[size_t(path.row)], "id"));
  pushDetailController(detail);
}

}  // namespace quorlane
