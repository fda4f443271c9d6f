#include "app/AppDelegate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include "app/AppNavigation.h"
#include "app/BluetoothScannerSource.h"
#include "app/DocumentRouter.h"
#include "app/LaunchCleanup.h"
#include "app/PrintServices.h"
#include "app/menu/MainMenuController.h"
#include "app/promo/VNTPromoConfig.h"
#include "connectivity/bluetooth/BluetoothScanner.h"
#include "connectivity/bluetooth/EADSessionController.h"
#include "connectivity/discovery/WiFiScanner.h"
#include "connectivity/online/HXUserProfile.h"
#include "connectivity/online/InetProvider.h"
#include "connectivity/online/PtpPrintersLookup.h"
#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/settings/Settings.h"
#include "core/util/InboxCopies.h"
#include "core/util/NamedFileProblem.h"
#include "core/util/Utils.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/kits/analytics/AnalyticsClient.h"
#include "platform/kits/crashreport/CrashReportClient.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "printing/drivers/AirPrint.h"
#include "printing/drivers/Canon.h"
#include "printing/drivers/Epson.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/drivers/Hplip.h"
#include "printing/drivers/StarPrint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/about/HelpController.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/printers/SetupPrinterController.h"
#include "screens/settings/PrintSettingsController.h"
#include "screens/wizard/WizardComputerController.h"
#include "screens/wizard/WizardController.h"
#include "screens/wizard/WizardWinDomainsController.h"
#include "screens/wizard/WizardWrapperController.h"
#include "sources/mail/Imap.h"
#include "sources/photos/FacebookHelper.h"

namespace quorlane {

namespace {
// How often a modal screen asked for while the top one closes looks again.
constexpr auto kModalRetryDelay = std::chrono::milliseconds(50);

// The document at `file`, open for its copy into the Inbox: a file, or a
// named pipe read to its end. None with the reason to show.
std::shared_ptr<FileDescriptor> openToCopy(const std::filesystem::path& file, std::string& reason) {
  const std::string name = file.filename().string();
  auto copyable = [](const struct stat& info) { return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode); };
  // A device is never opened: opening one may act on it.
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && !copyable(info)) {
    reason = NamedFileProblem::notAFile(name);
    return nullptr;
  }
  // A pipe nobody writes to yet must not hold the window: it is opened
  // without waiting, and its writer is waited for on the copy's thread.
  auto source = std::make_shared<FileDescriptor>(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (source->get() < 0) {
    reason = errno == ENOENT || errno == ENOTDIR ? NamedFileProblem::doesNotExist(name) : std::strerror(errno);
    return nullptr;
  }
  if (::fstat(source->get(), &info) != 0 || !copyable(info)) {
    reason = NamedFileProblem::notAFile(name);
    return nullptr;
  }
  ::fcntl(source->get(), F_SETFL, ::fcntl(source->get(), F_GETFL) & ~O_NONBLOCK);
  return source;
}

// How long a named pipe may stay without a byte before its document is
// given up on: its writer may start a while after the pipe was handed over.
std::chrono::duration<double> pipeWaitLimit() {
  return env::seconds("QUORLANE_PIPE_WAIT_SECONDS", std::chrono::seconds(60));
}

// On the copy's thread, waits until the pipe `source` has bytes to read or
// its writer has closed it; false when neither came within `limit`. A pipe
// whose writer has not come yet reads as ended at once, and, until one
// has come, it is never reported as hung up, so only bytes or a writer's
// close end the wait.
bool awaitWriter(int source, std::chrono::duration<double> limit) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(limit);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{source, POLLIN, 0};
    // At most a day (the setting's bound), so it fits a poll's time-out.
    const int answer = ::poll(&ready, 1, int(left.count()));
    // An error is left to the copy's read, which says it.
    if (answer > 0 || (answer < 0 && errno != EINTR)) return true;
  }
}

bool isPipe(int source) {
  struct stat info {};
  return ::fstat(source, &info) == 0 && S_ISFIFO(info.st_mode);
}

// Shows the alerts of Utils in the view toolkit.
class ToolkitAlertDisplay : public AlertDisplay {
 public:
  void showAlert(const std::string& title, const std::string& message, const std::string& buttonTitle) override {
    auto alert = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), buttonTitle);
    alert->show();
  }
};
}  // namespace

AppDelegate::AppDelegate() : router_(std::make_shared<DocumentRouter>()) {}

AppDelegate::~AppDelegate() = default;

std::shared_ptr<ui::ViewController> AppDelegate::application_didFinishLaunching(bool tablet) {
  kits::CrashReportClient::shared().start();
  kits::AnalyticsClient::shared().start();
  VNTAnalytics::start();
  ModalPresenter::setShared(weak_from_this());
  DocumentOpener::setShared(router_);
  Utils::setAlertDisplay(std::make_shared<ToolkitAlertDisplay>());
  createSingletons();
  LaunchCleanup::cleanUpAfterEarlierRuns();
  FacebookHelper::application_didFinishLaunching();
  VNTPromoConfig::sharedInstance()->activate();
  AirPrint::sharedAirPrint()->configureAirPrint();
  // The cloud sources' sign-in clients, ready before a redirect comes back.
  kits::DropboxClient::shared();
  kits::GoogleSignIn::sharedInstance();

  MainNavigationController::setSetupPrinterControllerMaker([] { return std::make_shared<SetupPrinterController>(); });
  SetupPrinterController::setWizardControllerMaker([] { return std::make_shared<WizardController>(); });
  WizardComputerController::setWindowsPageMaker([] { return std::make_shared<WizardWinDomainsController>(); });
  CustomNavigationController::setHelpControllerMaker([] { return std::make_shared<HelpController>(); });
  PrintSettingsController::setWizardWrapper(
      [](std::shared_ptr<ui::ViewController> controller) { return std::make_shared<WizardWrapperController>(controller); });
  auto menu = std::make_shared<MainMenuController>();
  router_->setMenu(menu);
  root_ = AppNavigation::makeWindowRoot(menu, tablet);

  // The window becoming active scans for Bluetooth printers too.
  scanTimer_ = Timer(std::chrono::seconds(1), [] {
    if (auto scanner = globals().wifiScanner) scanner->scan();
    if (auto scanner = globals().bluetoothScanner) scanner->scan();
  });
  std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  activeObserver_ = NotificationCenter::defaultCenter().addObserver(
      ui::Application::DidBecomeActiveNotification, nullptr, [weakSelf](const Notification&) {
        if (auto self = weakSelf.lock()) self->applicationDidBecomeActive();
      });
  logLaunch();
  return root_;
}

void AppDelegate::createSingletons() {
  auto& g = globals();
  // The printer list reads the selected printer's identity from the settings.
  g.settings = std::make_shared<Settings>();
  g.printerList = std::make_shared<HXPrinterList>();
  g.printerList->setStarPrintFactory([] { return std::make_shared<StarPrint>(); });
  g.inetProvider = std::make_shared<InetProvider>();
  g.gutenprint = std::make_shared<Gutenprint>();
  HXDriverLibrary::registerLibrary(0, g.gutenprint);
  g.hplip = std::make_shared<Hplip>();
  HXDriverLibrary::registerLibrary(1, g.hplip);
  g.epson = std::make_shared<Epson>();
  HXDriverLibrary::registerLibrary(2, g.epson);
  g.canon = std::make_shared<Canon>();
  HXDriverLibrary::registerLibrary(3, g.canon);
  g.printerList->restoreDriverDetails();
  g.wifiScanner = WiFiScanner::create();
  g.bluetoothScanner = std::make_shared<BluetoothScanner>();
  BluetoothPrinterSource::setShared(std::make_shared<BluetoothScannerSource>(g.bluetoothScanner));
  g.wifiScanner->setPtpPrintersRequest(PtpPrintersLookup::request());
  // The stored printer is looked at before anything else: a Print tapped
  // right after launch must not find it offline.
  g.wifiScanner->checkSelectedPrinter();
  registerPrintServices();
  g.printManager = std::make_shared<PrintManager>();
  // Closing the window while a job is under way asks first.
  ui::Application::shared().setCloseHandler([weak = std::weak_ptr<PrintManager>(g.printManager)] {
    auto manager = weak.lock();
    return !manager || manager->windowMayClose();
  });
  // The mail client logs out by itself when the application goes to the background.
  g.imap = Imap::create();
  g.userProfile = std::make_shared<HXUserProfile>();
}

void AppDelegate::logLaunch() const {
  auto printer = globals().printerList ? globals().printerList->selectedPrinter() : nullptr;
  if (!printer) return;
  auto orNone = [](const std::string& text) { return text.empty() ? std::string("None") : text; };
  VNTAnalytics::log("launch", AnalyticsParameters{{"transport", orNone(printer->analyticsTransport())},
                                                  {"type", orNone(printer->analyticsType())},
                                                  {"discovery", orNone(printer->analyticsDiscovery())},
                                                  {"driver_library", orNone(printer->analyticsDriverLibrary())}});
}

bool AppDelegate::application_openURL(const std::string& url) { return router_->openURL(url); }

bool AppDelegate::openDocument(const std::filesystem::path& file) {
  // The user's own file is never handed on: only the copy the program owns
  // may be deleted by whoever prints it.
  if (!DocumentRouter::acceptsOpenedFile(file)) return false;
  std::string problem;
  auto source = openToCopy(file, problem);
  if (!source) {
    QLOG_ERROR("cannot open {}: {}", file.string(), problem);
    DocumentRouter::refuse(file.filename().string(), problem);
    return false;
  }
  // A large document takes seconds to copy: the window goes on meanwhile,
  // and the document counts as taken from here on (a later start that
  // handed it over is answered now). A document opened while it copies
  // shows instead of it.
  std::weak_ptr<DocumentRouter> router = router_;
  const uint64_t opening = DocumentRouter::beginOpening();
  WorkerPool::shared().startThread([source, file, inbox = Paths::inbox(), router, opening]() mutable {
    const std::string name = file.filename().string();
    std::string error;
    std::optional<std::filesystem::path> copy;
    const auto limit = pipeWaitLimit();
    if (isPipe(source->get()) && !awaitWriter(source->get(), limit)) {
      error = NamedFileProblem::nothingWritten(name, limit.count());
    } else {
      copy = InboxCopies::copy(source->get(), name, inbox, error);
    }
    // Closed before the user is told: from then on a writer finds nobody
    // reading the pipe (its writes fail) instead of filling it for nobody.
    source.reset();
    dispatch::main([copy, error, file, router, opening] {
      std::error_code ignored;
      if (!DocumentRouter::isLatestOpening(opening)) {
        QLOG_INFO("{} is not shown: a document opened after it is", file.string());
        if (copy) std::filesystem::remove(*copy, ignored);
        return;
      }
      if (!copy) {
        QLOG_ERROR("cannot copy {} into the Inbox: {}", file.string(), error);
        DocumentRouter::refuse(file.filename().string(), error);
        return;
      }
      // The copy may be named apart from the user's file (another of that
      // name is in the Inbox); what is said of it names the user's.
      auto opener = router.lock();
      if (opener && opener->openFile(*copy, file.filename().string())) return;
      QLOG_INFO("{} was not opened", file.string());
      std::filesystem::remove(*copy, ignored);
    });
  });
  return true;
}

void AppDelegate::applicationDidBecomeActive() {
  if (auto settings = globals().settings) settings->setGoogleAccessToken(std::nullopt);
  if (auto scanner = globals().bluetoothScanner) scanner->scan();
  if (auto profile = globals().userProfile) profile->attemptBackgroundLogin();
}

void AppDelegate::applicationWillTerminate() {
  // The accessory's device is let go before the process ends.
  if (globals().bluetoothScanner) EADSessionController::sharedController()->closeSession();
  auto profile = globals().userProfile;
  auto provider = globals().inetProvider;
  if (!profile || !provider) return;
  profile->logoff();
  // The process ends right after: give the log-off a moment to go out.
  RunLoop::main().runUntil([&provider] { return provider->liveRequestCount() == 0; }, std::chrono::seconds(2));
}

ui::Window* AppDelegate::window() const { return ui::Application::shared().keyWindow(); }

ui::ViewController* AppDelegate::topModalController() {
  auto* window = this->window();
  ui::ViewController* top = window ? window->rootViewController().get() : root_.get();
  while (top && top->presentedViewController()) top = top->presentedViewController().get();
  return top;
}

void AppDelegate::presentModalController(const std::shared_ptr<ui::ViewController>& controller) {
  auto* top = topModalController();
  if (!top) return;
  if (top->isBeingDismissed()) {
    // The top screen is closing: what arrives meanwhile (an attachment
    // fetched while the preview slides away) is presented once it is gone,
    // not lost.
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    RunLoop::main().schedule(kModalRetryDelay, [weakSelf, controller] {
      if (auto self = weakSelf.lock()) self->presentModalController(controller);
    });
    return;
  }
  // A second screen asked for while one slides in (a double tap) is dropped.
  if (modalTransition_) {
    QLOG_INFO("Modal transition in progress");
    return;
  }
  modalTransition_ = true;
  std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  top->presentViewController(AppNavigation::makeModal(controller), true, [weakSelf] {
    if (auto self = weakSelf.lock()) self->modalTransition_ = false;
  });
}

void AppDelegate::dismissModalControllerAnimated(bool animated, std::function<void()> completion) {
  if (modalTransition_) {
    QLOG_INFO("Modal transition in progress");
    return;
  }
  auto* top = topModalController();
  auto* presenter = top ? top->presentingViewController() : nullptr;
  if (!presenter) {
    if (completion) completion();
    return;
  }
  modalTransition_ = true;
  std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  presenter->dismissViewControllerAnimated(animated, [weakSelf, completion = std::move(completion)] {
    if (auto self = weakSelf.lock()) self->modalTransition_ = false;
    if (completion) completion();
  });
}

}  // namespace quorlane
