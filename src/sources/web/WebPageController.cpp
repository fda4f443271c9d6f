#include "sources/web/WebPageController.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TextField.h"
#include "printing/providers/MSFilesToPDF.h"
#include "printing/providers/PDFPageProvider.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/AlphaButton.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/TopBar.h"
#include "sources/web/WebAddBookmarkController.h"
#include "sources/web/WebBookmarksController.h"
#include "sources/web/WebEntries.h"
#include "sources/web/WebToolbar.h"

namespace quorlane {

namespace {

constexpr double kToolbarHeight = WebToolbar::kHeight;
constexpr unsigned kAnyArrowDirection = 0xF;
constexpr const char* kFileScheme = "file://";

// The address the last browser screen showed: a new screen starts with it
// in its address field, unloaded.
std::string& lastAddress() {
  static std::string address;
  return address;
}

// Copies the application made: an opened document in Inbox or Temp, or an
// e-mail attachment it saved as Documents/<20 lower-case letters>.<extension>.
bool isApplicationCopy(const std::filesystem::path& file) {
  if (PDFPageProvider::isApplicationOwned(file)) return true;
  std::error_code failure;
  auto folder = std::filesystem::weakly_canonical(file.parent_path(), failure);
  if (failure || folder != std::filesystem::weakly_canonical(Paths::documents(), failure)) return false;
  const std::string stem = file.stem().string();
  return stem.size() == 20 && std::all_of(stem.begin(), stem.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void showNetworkActivity(bool visible) { ui::Application::shared().setNetworkActivityIndicatorVisible(visible); }

// Links open in this view, and pages that open windows navigate it instead.
constexpr const char* kAfterLoadScripts[] = {
    "var meta = document.createElement('meta'); meta.name = 'viewport'; meta.content = 'user-scalable=false'; "
    "document.getElementsByTagName('head')[0].appendChild(meta);",
    "(function(){var links = document.getElementsByTagName('a'); for (var i = 0; i < links.length; i++) "
    "links[i].target = '_self';})();",
    "window.open = function( inurl, blah, blah2 ) {  document.location = inurl; }",
};

}  // namespace

const std::string& WebPageController::currentAddress() { return lastAddress(); }

void WebPageController::setAddress(const std::string& address) {
  address_ = address;
  lastAddress() = address;
}

WebPageController::~WebPageController() {
  if (webView_) {
    webView_->setDelegate({});
    webView_->stopLoading();
    webView_->removeFromSuperview();
  }
  showNetworkActivity(false);
  // Only a copy the application made of an opened document goes; a file the
  // user pointed at elsewhere is never touched.
  if (deleteUrl_ && initialUrl_ && initialUrl_->starts_with(kFileScheme)) {
    std::filesystem::path file = initialUrl_->substr(std::string_view(kFileScheme).size());
    if (isApplicationCopy(file)) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  }
}

std::shared_ptr<AlphaButton> WebPageController::makeButton(const std::string& image,
                                                          void (WebPageController::*action)()) {
  auto button = ui::make<AlphaButton>();
  button->setImage(ui::Image::imageNamed(image));
  std::weak_ptr<WebPageController> weak = std::static_pointer_cast<WebPageController>(shared());
  button->addTarget(
      [weak, action](ui::Control&) {
        if (auto self = weak.lock()) ((*self).*action)();
      },
      ui::controlevent::TouchUpInside);
  return button;
}

void WebPageController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  VNTAnalytics::log("source_open_web_pages");
  setTitle(localized("internet.title"));
  std::weak_ptr<WebPageController> weak = std::static_pointer_cast<WebPageController>(shared());
  auto self = [weak] { return weak.lock(); };

  topBar_ = TopBar::topBarWithSuperview(*view());
  auto& print = *topBar_->printButton();
  print.addTarget(
      [self](ui::Control&) {
        if (auto controller = self()) controller->printButton_Touched();
      },
      ui::controlevent::TouchUpInside);

  vAddress_ = ui::make<ui::View>(ui::Rect{5, print.frame().y() + 1, print.frame().x() - 15, print.frame().height() - 2});
  vAddress_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  vAddress_->setBackgroundColor(ui::Color::whiteColor());
  vAddress_->layer().setCornerRadius(5);
  vAddress_->layer().setBorderWidth(1);
  vAddress_->layer().setBorderColor(ui::Color::rgb255(170, 170, 170));
  topBar_->addSubview(vAddress_);

  txtUrl_ = ui::make<ui::TextField>(ui::Rect{8, 5, vAddress_->width() - 16, vAddress_->height() - 10});
  txtUrl_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  txtUrl_->setPlaceholder(localized("internet.url-placeholder"));
  txtUrl_->setDelegate(std::static_pointer_cast<WebPageController>(shared()));
  txtUrl_->setAutocapitalization(false);
  txtUrl_->setAutocorrection(false);
  txtUrl_->setKeyboardType(ui::KeyboardType::URL);
  txtUrl_->setReturnKeyType(ui::ReturnKeyType::Go);
  address_ = lastAddress();
  txtUrl_->setText(address_);
  txtUrl_->setAccessibilityLabel("internet.address");
  vAddress_->addSubview(txtUrl_);

  btnStop_ = makeButton("browser_stop", &WebPageController::btnStop_Touched);
  btnReload_ = makeButton("browser_reload", &WebPageController::btnReload_Touched);
  for (const auto& button : {btnStop_, btnReload_}) {
    button->setFrame({vAddress_->width() - 23, 0, 20, vAddress_->height()});
    button->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
    button->setHidden(true);
    vAddress_->addSubview(button);
  }
  btnStop_->setAccessibilityLabel("browser.stop");
  btnReload_->setAccessibilityLabel("browser.reload");

  // Each browser screen shows its own page: one opened over it (a document
  // handed over) leaves this one's page as it was. The page lies below the
  // top bar, which stays reachable on every layout.
  const double top = topBar_->bottom();
  webView_ = std::make_shared<web::WebView>(ui::Rect{0, top, view()->width(), view()->height() - top});
  webView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  auto& webView = *webView_;
  webView.setDelegate(std::static_pointer_cast<WebPageController>(shared()));
  view()->insertSubview(webView_, 0);

  btnBack_ = makeButton("browser_back", &WebPageController::btnBack_Touched);
  btnBack_->setImage(ui::Image::imageNamed("browser_back_disabled"), ui::controlstate::Disabled);
  btnBack_->setEnabled(webView.canGoBack());
  btnBack_->setAccessibilityLabel("browser.back");
  btnForward_ = makeButton("browser_forward", &WebPageController::btnForward_Touched);
  btnForward_->setImage(ui::Image::imageNamed("browser_forward_disabled"), ui::controlstate::Disabled);
  btnForward_->setEnabled(webView.canGoForward());
  btnForward_->setAccessibilityLabel("browser.forward");
  btnFavorite_ = ui::make<AlphaButton>();
  btnFavorite_->setImage(ui::Image::imageNamed("browser_favorites"));
  btnFavorite_->setAccessibilityLabel("browser.add-favorite");
  btnFavorite_->addTarget(
      [self](ui::Control& sender) {
        if (auto controller = self()) controller->btnFavorite_Touched(sender);
      },
      ui::controlevent::TouchUpInside);
  btnFavorite_->setEnabled(!webViewContentIsEmpty());
  btnBookmarks_ = ui::make<AlphaButton>();
  btnBookmarks_->setImage(ui::Image::imageNamed("browser_bookmarks"));
  btnBookmarks_->setAccessibilityLabel("browser.bookmarks");
  btnBookmarks_->addTarget(
      [self](ui::Control& sender) {
        if (auto controller = self()) controller->btnBookmarks_Touched(sender);
      },
      ui::controlevent::TouchUpInside);

  if (DeviceTraits::isTablet()) {
    topBar_->setBackgroundColor(ui::Color::rgb255(240, 240, 240, 0.95));
    double x = 0;
    for (const auto& button : {btnBack_, btnForward_, btnFavorite_, btnBookmarks_}) {
      button->setFrame({x, 0, 44, 44});
      topBar_->addSubview(button);
      x += 44;
    }
    ui::Rect box = vAddress_->frame();
    box.origin.x = btnBookmarks_->frame().maxX() + 10;
    box.size.width = print.frame().x() - box.origin.x - 10;
    vAddress_->setFrame(box);
  } else {
    toolbar_ = WebToolbar::addTo(*view());
    btnBack_->setFrame({0, 0, 50, 44});
    btnForward_->setFrame({70, 0, 50, 44});
    btnFavorite_->setFrame({toolbar_->width() - 130, 0, 50, 44});
    btnBookmarks_->setFrame({toolbar_->width() - 60, 0, 50, 44});
    for (const auto& button : {btnFavorite_, btnBookmarks_}) {
      button->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
    }
    for (const auto& button : {btnBack_, btnForward_, btnFavorite_, btnBookmarks_}) toolbar_->addSubview(button);
    panGesture_ = std::make_shared<ui::PanGestureRecognizer>([self](ui::GestureRecognizer& recognizer) {
      if (auto controller = self()) controller->pan_Activated(static_cast<ui::PanGestureRecognizer&>(recognizer));
    });
    webView.addGestureRecognizer(panGesture_);
  }

  if (initialUrl_) {
    webView.evaluateScript("document.body.innerHTML = '';");
    openUrl(*initialUrl_);
  }
}

void WebPageController::viewWillAppear(bool animated) {
  CustomViewController::viewWillAppear(animated);
  const double top = topBar_->bottom();
  webView_->setFrame({0, top, view()->width(), view()->height() - top});
  // The phone's tool bar lies over the page.
  if (toolbar_) view()->bringSubviewToFront(toolbar_.get());
}

std::string WebPageController::urlWithProtocol(const std::string& text) {
  return text.find("://") != std::string::npos ? text : "http://" + text;
}

std::string WebPageController::urlWithoutProtocol(const std::string& text) {
  std::string shown = text.starts_with("http://") ? text.substr(7) : text;
  if (shown.ends_with("/")) shown.pop_back();
  return shown;
}

void WebPageController::openUrl(const std::string& text) {
  setAddress(urlWithProtocol(text));
  txtUrl_->setText(urlWithoutProtocol(text));
  btnFavorite_->setEnabled(true);
  txtUrl_->resignFirstResponder();
  failureAlerted_ = false;
  webView_->loadURL(address_);
}

bool WebPageController::textFieldShouldReturn(ui::TextField& field) {
  openUrl(field.text());
  return false;
}

void WebPageController::textFieldDidBeginEditing(ui::TextField&) {
  btnStop_->setHidden(true);
  btnReload_->setHidden(true);
  if (DeviceTraits::isTablet()) {
    txtUrl_->setFrame({txtUrl_->frame().x(), txtUrl_->frame().y(), vAddress_->width() - 9, txtUrl_->frame().height()});
    txtUrl_->setClearButtonMode(ui::TextFieldViewMode::Always);
    return;
  }
  std::weak_ptr<WebPageController> weak = std::static_pointer_cast<WebPageController>(shared());
  ui::View::animateWithDuration(
      0.1,
      [this] {
        ui::Rect box = vAddress_->frame();
        box.size.width = topBar_->width() - box.x() - 5;
        vAddress_->setFrame(box);
        ui::Rect field = txtUrl_->frame();
        field.size.width = box.width() - 9;
        txtUrl_->setFrame(field);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->txtUrl_->setClearButtonMode(ui::TextFieldViewMode::Always);
        self->topBar_->printButton()->setHidden(true);
      });
}

void WebPageController::textFieldDidEndEditing(ui::TextField&) {
  btnStop_->setHidden(true);
  btnReload_->setHidden(true);
  txtUrl_->setClearButtonMode(ui::TextFieldViewMode::Never);
  if (DeviceTraits::isTablet()) {
    txtUrl_->setFrame({txtUrl_->frame().x(), txtUrl_->frame().y(), vAddress_->width() - 32, txtUrl_->frame().height()});
    return;
  }
  auto& print = *topBar_->printButton();
  print.setHidden(false);
  ui::View::animateWithDuration(0.1, [this, &print] {
    ui::Rect box = vAddress_->frame();
    box.size.width = print.frame().x() - box.x() - 10;
    vAddress_->setFrame(box);
    ui::Rect field = txtUrl_->frame();
    field.size.width = box.width() - 32;
    txtUrl_->setFrame(field);
  });
}

void WebPageController::printButton_Touched() {
  // An empty view would print a blank sheet as if it were a page.
  if (!webView_->isLoading() && webViewContentIsEmpty()) {
    Utils::alertError(localized("internet.nothing-to-print"));
    return;
  }
  // Not stopped: a page still loading has drawn nothing yet, and prints as
  // it is once it has loaded (not a page asked for after it).
  MSFilesToPDF::shared()->savePDFFromWebView(*webView_, MSFilesToPDF::kOutputName);
}

void WebPageController::btnStop_Touched() { stopLoad(); }

void WebPageController::stopLoad() {
  webView_->stopLoading();
  // The page shown stays, and so does what the screen says of it.
  const std::string shown = webViewContentIsEmpty() ? std::string() : webView_->url();
  setAddress(shown.starts_with("data:") ? std::string() : shown);
  txtUrl_->setText(urlWithoutProtocol(address_));
  loadFailed_ = true;  // nothing new loaded: no history entry
  requestCount_ = 0;
  finishLoading();
  loadFailed_ = false;
}

void WebPageController::btnReload_Touched() {
  failureAlerted_ = false;
  webView_->reload();
}
void WebPageController::btnBack_Touched() {
  failureAlerted_ = false;
  // During a load Back stops it and stays on the page shown.
  if (webView_->isLoading()) {
    stopLoad();
    return;
  }
  if (webView_->canGoBack()) webView_->goBack();
}
void WebPageController::btnForward_Touched() {
  failureAlerted_ = false;
  webView_->goForward();
}

void WebPageController::btnFavorite_Touched(ui::View& sender) {
  auto dialog = std::make_shared<WebAddBookmarkController>();
  dialog->setDelegate(std::static_pointer_cast<WebPageController>(shared()));
  dialog->setAddress(address_);
  dialog->setName(webView_->stringByEvaluatingJavaScript("document.title"));
  presentDialog(dialog, sender);
}

void WebPageController::btnBookmarks_Touched(ui::View& sender) {
  auto dialog = std::make_shared<WebBookmarksController>();
  dialog->setDelegate(std::static_pointer_cast<WebPageController>(shared()));
  presentDialog(dialog, sender);
}

void WebPageController::webAddBookmarkController_Done() { closeDialog(); }

void WebPageController::webBookmarksController_SelectedAddress(const std::string& address) {
  openUrl(address);
  closeDialog();
}

void WebPageController::presentDialog(const std::shared_ptr<ui::ViewController>& controller, ui::View& sender) {
  if (DeviceTraits::isTablet()) {
    auto navigation = std::make_shared<ui::NavigationController>(controller);
    popover_ = std::make_shared<ui::PopoverController>(navigation);
    popover_->presentPopoverFromRect(sender.frame(), sender.superview(), kAnyArrowDirection, true);
    return;
  }
  if (auto presenter = ModalPresenter::shared())
    presenter->presentModalController(std::make_shared<CustomNavigationController>(controller));
}

void WebPageController::closeDialog() {
  if (DeviceTraits::isTablet()) {
    if (popover_) popover_->dismissPopoverAnimated(true);
    popover_.reset();
    return;
  }
  if (auto presenter = ModalPresenter::shared()) presenter->dismissModalController();
}

bool WebPageController::webViewContentIsEmpty() {
  return !webView_ ||
         webView_->stringByEvaluatingJavaScript("document.getElementsByTagName('body')[0].innerHTML").empty();
}

bool WebPageController::webView_shouldStartLoadWithRequest(web::WebView&, const web::WebRequest& request,
                                                           web::NavigationType type) {
  if (request.isMainFrame &&
      (type == web::NavigationType::LinkClicked || type == web::NavigationType::FormSubmitted)) {
    setAddress(request.url);
    txtUrl_->setText(urlWithoutProtocol(request.url));
    btnFavorite_->setEnabled(true);
    failureAlerted_ = false;
  }
  return true;
}

void WebPageController::webViewDidStartLoad(web::WebView&) { incRequestCount(); }

// The engine reports the main frame only, and not the loads that a newer one
// replaced: once the view is idle, nothing is under way any more.
void WebPageController::loadEnded(web::WebView& webView) {
  if (!webView.isLoading()) requestCount_ = std::min(requestCount_, 1);
  decRequestCount();
}

void WebPageController::webViewDidFinishLoad(web::WebView& webView) {
  failureAlerted_ = false;
  loadFailed_ = false;
  loadEnded(webView);
}

void WebPageController::webView_didFailLoadWithError(web::WebView& webView, const std::string& error) {
  const bool cancelled = isCancellation(error);
  // A page that could not be loaded goes into no history; a load that a
  // newer one replaced leaves the entry to that one.
  if (!cancelled) loadFailed_ = true;
  loadEnded(webView);
  if (cancelled) return;
  // The engine may tell of one failed page twice (the navigation's answer
  // and the error page it shows): the user hears of it once, and a second
  // alert must not wait behind the first to cover what is typed next.
  if (failureAlerted_) return;
  failureAlerted_ = true;
  Utils::alertError(error);
}

bool WebPageController::isCancellation(const std::string& error) {
  return error.find("net::ERR_ABORTED") != std::string::npos;
}

void WebPageController::incRequestCount() {
  if (requestCount_++ == 0) startLoading();
}

void WebPageController::decRequestCount() {
  if (requestCount_ > 0) --requestCount_;
  if (requestCount_ == 0) finishLoading();
}

void WebPageController::startLoading() {
  showNetworkActivity(true);
  btnStop_->setHidden(false);
  btnReload_->setHidden(true);
  if (toolbar_) showToolbar();
}

void WebPageController::finishLoading() {
  showNetworkActivity(false);
  btnStop_->setHidden(true);
  btnReload_->setHidden(false);
  auto webView = webView_;
  if (!webView) return;
  btnBack_->setEnabled(webView->canGoBack());
  btnForward_->setEnabled(webView->canGoForward());
  if (!address_.empty() && !loadFailed_) recordHistory();
  for (const char* script : kAfterLoadScripts) webView->evaluateScript(script);
  std::string title = webView->stringByEvaluatingJavaScript("document.title");
  setTitle(title.empty() ? std::string("Web Content") : title);
}

void WebPageController::recordHistory() {
  auto settings = globals().settings;
  if (!settings) return;
  ValueArray history = WebEntries::history();
  const ValueArray* newest = WebEntries::entry(history, 0, WebEntries::kHistorySize);
  if (newest && WebEntries::text(*newest, 0) == address_) return;
  if (history.size() > kHistoryLimit - 1) history.pop_back();
  std::string title = webView_->stringByEvaluatingJavaScript("document.title");
  history.insert(history.begin(), Value(ValueArray{Value(address_), Value(title), Value(Date::now())}));
  settings->setWebHistory(history);
}

void WebPageController::pan_Activated(ui::PanGestureRecognizer& recognizer) {
  const double dy = recognizer.translationInView(recognizer.view()).y;
  if (dy > 0) showToolbar();
  if (dy < 0) hideToolbar();
}

void WebPageController::hideToolbar() {
  if (hidingToolbar_ || !toolbar_) return;
  hidingToolbar_ = true;
  ui::View::animateWithDuration(0.3, [this] {
    ui::Rect frame = toolbar_->frame();
    frame.origin.y = view()->height();
    toolbar_->setFrame(frame);
  });
}

void WebPageController::showToolbar() {
  if (!hidingToolbar_ || !toolbar_) return;
  hidingToolbar_ = false;
  ui::View::animateWithDuration(0.3, [this] {
    ui::Rect frame = toolbar_->frame();
    frame.origin.y = view()->height() - kToolbarHeight;
    toolbar_->setFrame(frame);
  });
}

}  // namespace quorlane
