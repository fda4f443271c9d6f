#include "screens/online/GooglePrintersController.h"

#include <fmt/format.h>

#include <functional>
#include <utility>

#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "printing/model/HXGooglePrinter.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/cells/PrinterCell.h"
#include "screens/controls/AlphaButton.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/AccountBar.h"
#include "screens/online/OnlineForm.h"
#include "screens/online/SignInWebController.h"

namespace quorlane {

namespace {
constexpr double kSpinnerSize = 40;
// Micrometres to tenths of a millimetre, the remainder dropped.
constexpr int64_t kMicronsPerTenth = 100;

std::string text(const ValueDict& option, const char* key) {
  auto it = option.find(key);
  const std::string* value = it == option.end() ? nullptr : it->second.string();
  return value ? *value : std::string();
}

int32_t tenths(const ValueDict& option, const char* key) {
  auto it = option.find(key);
  auto microns = it == option.end() ? std::nullopt : it->second.integer();
  return int32_t(microns.value_or(0) / kMicronsPerTenth);
}

bool isDefault(const ValueDict& option) {
  auto it = option.find("is_default");
  return it != option.end() && it->second.boolean().value_or(false);
}

void showAt(ui::View& view, bool shown) { view.setAlpha(shown ? 1 : 0); }

// Counts the picks of every opening of the screen, so that the details of
// an earlier pick arriving last do not take the selection back.
uint64_t& latestPick() {
  static uint64_t count = 0;
  return count;
}

// Ends the client's requests when the account signs out, whichever screen
// the user signs out on: their answers belong to an account that is gone.
NotificationCenter::Observer stopOnSignOut(const std::shared_ptr<GoogleCloudPrinterProvider>& client,
                                           std::function<void()> then = {}) {
  return NotificationCenter::defaultCenter().addObserver(
      kits::GoogleSignIn::kSignedOutNotification, nullptr,
      [weak = std::weak_ptr<GoogleCloudPrinterProvider>(client), then = std::move(then)](const Notification&) {
        // Held while it stops: the request it ends may hold the last reference.
        if (auto held = weak.lock()) held->stop();
        if (then) then();
      });
}
}  // namespace

GooglePrintersController::GooglePrintersController(std::shared_ptr<GoogleCloudPrinterProvider> provider)
    : googleProvider_(provider ? std::move(provider) : std::make_shared<GoogleCloudPrinterProvider>()) {}

GooglePrintersController::~GooglePrintersController() {
  googleProvider_->stop();
  if (auto& table = tableView()) {
    table->setDataSource({});
    table->setDelegate({});
  }
}

std::weak_ptr<GooglePrintersController> GooglePrintersController::weakSelf() {
  return std::static_pointer_cast<GooglePrintersController>(shared());
}

std::shared_ptr<HXPrinter> GooglePrintersController::printerRecord(const HXGooglePrinter& google) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeGoogle);
  printer->setDiscovery(0);
  printer->setOnline(true);
  printer->setHasLandscape(true);
  printer->setHasColor(true);
  printer->setTitle(google.name());
  printer->setDescription(google.printerDescription());
  printer->setPublicId(google.printerId());
  HXPrinter::Papers papers;
  for (const auto& value : google.mediaSize()) {
    const ValueDict* option = value.dict();
    if (!option) continue;
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(text(*option, "name"));
    paper->setTitle(text(*option, "custom_display_name"));
    paper->setWidth(tenths(*option, "width_microns"));
    paper->setHeight(tenths(*option, "height_microns"));
    papers.push_back(paper);
    if (isDefault(*option)) printer->setDefaultPaperId(text(*option, "name"));
  }
  printer->setPapers(std::move(papers));
  return printer;
}

void GooglePrintersController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printers.google-printers"));
  std::weak_ptr<GooglePrintersController> weak = weakSelf();
  btnLogin_ = AccountBar::addToView(*view(), *tableView(), [weak] {
    if (auto screen = weak.lock()) screen->btnLogin_Touched();
  });
  // The sign-in button sits over the account bar; only one of them shows.
  signInButton_ = ui::make<RoundRectButton>(ui::Rect{0, 6, view()->width(), 48});
  signInButton_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  signInButton_->setTitle("Sign in with Google", ui::controlstate::Normal);
  signInButton_->addTarget(
      [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->signInButton_Touched();
      },
      ui::controlevent::TouchUpInside);
  view()->addSubview(signInButton_);
  showAt(*btnLogin_, false);
  showAt(*signInButton_, false);

  activityIndicator_ = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  activityIndicator_->setHidesWhenStopped(true);
  tableView()->addSubview(activityIndicator_);

  signedOut_ = stopOnSignOut(googleProvider_, [weak] {
    if (auto screen = weak.lock()) screen->accountSignedOut();
  });
  auto& signIn = kits::GoogleSignIn::sharedInstance();
  signIn.setDelegate(std::weak_ptr<kits::GoogleSignInDelegate>(weak.lock()));
  signIn.setScopes({kScope});
  session_.signInSilently();
}

void GooglePrintersController::viewDidLayoutSubviews() {
  CustomTableViewController::viewDidLayoutSubviews();
  activityIndicator_->setFrame(
      {tableView()->width() / 2 - kSpinnerSize / 2, 40, kSpinnerSize, kSpinnerSize});
}

void GooglePrintersController::signIn_didSignInForUser(const std::optional<kits::GoogleUser>& user,
                                                       const std::optional<std::string>& error) {
  auto told = session_.answered(user, error);
  // The search reads the token, so it is kept before the refresh searches.
  // The refresh token stays with the sign-in client, in the password store.
  if (session_.signedIn()) {
    if (auto& settings = globals().settings) settings->setGoogleAccessToken(user->accessToken);
  } else if (told) {
    showError(*told);
  }
  refreshButton();
}

void GooglePrintersController::accountSignedOut() {
  // The session hears the sign-out too, perhaps after this screen does.
  session_.signedOut();
  if (auto& settings = globals().settings) settings->setGoogleAccessToken(std::nullopt);
  refreshButton();
}

void GooglePrintersController::refreshButton() {
  if (session_.signedIn()) {
    showAt(*signInButton_, false);
    showAt(*btnLogin_, true);
    // The account is named by the sign-in's own user, never by a reply of
    // the printer service.
    const auto& user = kits::GoogleSignIn::sharedInstance().currentUser();
    std::string title = "Logged in as %@";
    title.replace(title.find("%@"), 2, user ? user->givenName.value_or("") : std::string());
    btnLogin_->setTitle(title, ui::controlstate::Normal);
    if (!searched_) updatePrinters();
    return;
  }
  // The next sign-in searches again.
  searched_ = false;
  showAt(*btnLogin_, false);
  showAt(*signInButton_, true);
  OnlineForm::setNetworkActivity(false);
  activityIndicator_->stopAnimating();
  printers_.clear();
  pickedPrinterId_.reset();
  tableView()->reloadData();
}

void GooglePrintersController::signInButton_Touched() {
  // The sign-in page shows in the program's own web view, so that its
  // redirect comes back here whichever browser the desktop prefers.
  SignInWebController::presentGoogleSignIn();
}

void GooglePrintersController::btnLogin_Touched() {
  // The sign-out's notification ends the search and shows the signed-out screen.
  kits::GoogleSignIn::sharedInstance().signOut();
}

void GooglePrintersController::updatePrinters() {
  searched_ = true;
  printers_.clear();
  tableView()->reloadData();
  activityIndicator_->startAnimating();
  std::weak_ptr<GooglePrintersController> weak = weakSelf();
  googleProvider_->getPrinters([weak](std::optional<std::string> error,
                                      std::optional<std::vector<std::shared_ptr<HXGooglePrinter>>> printers,
                                      std::optional<std::string>) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->activityIndicator_->stopAnimating();
    if (error) {
      screen->showError(*error);
      return;
    }
    // Each answer is the account's whole list: a search started again (on
    // a sign-in after a sign-out) must not add up with one under way.
    screen->printers_ = printers.value_or(std::vector<std::shared_ptr<HXGooglePrinter>>{});
    screen->tableView()->reloadData();
  });
}

void GooglePrintersController::showError(const std::string& message) {
  std::make_shared<ui::AlertView>("Error", message, std::weak_ptr<ui::AlertViewDelegate>(), "Cancel")->show();
}

int GooglePrintersController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(printers_.size()); }

std::shared_ptr<ui::TableViewCell> GooglePrintersController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  static const std::string kIdentifier = "googlePrinterCell";
  auto cell = std::dynamic_pointer_cast<PrinterCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  if (!cell) cell = std::make_shared<PrinterCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
  if (path.row >= 0 && path.row < int(printers_.size())) {
    const auto& printer = printers_[size_t(path.row)];
    cell->setType(HXPrinter::kTypeGoogle, printer->name(), printer->printerDescription(), std::nullopt, true);
    // A reused cell may carry the mark of another row.
    markPick(*cell, *printer);
  }
  return cell;
}

void GooglePrintersController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= int(printers_.size())) return;
  const auto& picked = *printers_[size_t(path.row)];
  const std::string printerId = picked.printerId().value_or("");
  pickedPrinterId_ = printerId;
  showPick(table);
  const uint64_t pick = ++latestPick();
  // The selection as the user left it: a choice made anywhere meanwhile stands.
  auto& list = globals().printerList;
  auto chosen = list ? list->selectedPrinter() : nullptr;
  // A refusal belongs to this screen, named after the printer; once the
  // user has left, nobody is told.
  auto refused = whileShown([weak = weakSelf(), printerId, name = picked.name().value_or(printerId)](
                                const std::string& error) {
    showError(fmt::format("{}: {}", name, error));
    if (auto screen = weak.lock()) screen->pickFailed(printerId);
  });
  // The details come through a client that the screen does not stop when
  // it closes, so the pick holds whatever screen is in front once they
  // arrive; only a sign-out ends it. The completion keeps that client, and
  // what ends it, until then.
  auto client = googleProvider_->sibling();
  auto signedOut = std::make_shared<NotificationCenter::Observer>(stopOnSignOut(client));
  client->getPrinterById(printerId, [client, signedOut, refused, chosen, pick](
                                        std::optional<std::string> error, std::shared_ptr<HXGooglePrinter> printer) mutable {
    if (!error && printer) return keepPick(*printer, pick, chosen);
    refused(error.value_or("Unexpected response"));
  });
  table.deselectRowAtIndexPath(path, true);
}

void GooglePrintersController::showPick(ui::TableView& table) {
  for (int i = 0; i < int(printers_.size()); ++i) {
    if (auto cell = table.cellForRowAtIndexPath({0, i})) markPick(*cell, *printers_[size_t(i)]);
  }
}

void GooglePrintersController::markPick(ui::TableViewCell& cell, const HXGooglePrinter& printer) const {
  const bool picked = pickedPrinterId_ && printer.printerId() == pickedPrinterId_;
  cell.setAccessoryType(picked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
}

void GooglePrintersController::pickFailed(const std::string& printerId) {
  // A pick that did not hold shows no mark.
  if (pickedPrinterId_ != printerId) return;
  pickedPrinterId_.reset();
  if (auto& table = tableView()) showPick(*table);
}

void GooglePrintersController::keepPick(const HXGooglePrinter& printer, uint64_t pick,
                                        const std::shared_ptr<HXPrinter>& chosen) {
  auto& list = globals().printerList;
  if (!list) return;
  auto record = list->addPrinter(printerRecord(printer));
  if (pick != latestPick() || !list->stillSelected(chosen)) return;
  list->setSelectedPrinter(record);
  list->reportSelectedPrinter();
}

}  // namespace quorlane
