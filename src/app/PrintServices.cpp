/*
 * Installs at launch a factory for each job sender kind, the application's maker of preview and
 * status screens, and the login prompt for SMB jobs. Most kinds get a new sender on each factory
 * call through plain<Sender>(), while IPP and WSD hand back their process-wide instance. The Inet,
 * PTP and Google factories read globals() only when they run. They therefore pass on the provider,
 * printer list and settings in use when a job asks for a sender, not those in use at registration.
 * The login prompt shows over the top modal controller, or cancels the login when there is none.
 */
#include "app/PrintServices.h"

#include <memory>

#include "app/AppNavigation.h"
#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "connectivity/senders/BJNPJobSender.h"
#include "connectivity/senders/BluetoothJobSender.h"
#include "connectivity/senders/GoogleJobSender.h"
#include "connectivity/senders/InetJobSender.h"
#include "connectivity/senders/IppJobSender.h"
#include "connectivity/senders/LpdJobSender.h"
#include "connectivity/senders/PtpJobSender.h"
#include "connectivity/senders/SmbJobSender.h"
#include "connectivity/senders/StarMicronJobSender.h"
#include "connectivity/senders/WSDJobSender.h"
#include "connectivity/senders/WiFiJobSender.h"
#include "connectivity/smb/SMBManager.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "printing/manager/JobSenderRegistry.h"
#include "printing/manager/PrintScreenMaker.h"
#include "screens/preview/PrintPreviewController.h"
#include "screens/printers/SMBAlertView.h"
#include "screens/views/PrintStatusView.h"

namespace quorlane {

namespace {

// The preview in the application's navigation container, and the status
// overlay.
class ApplicationPrintScreens : public PrintScreenMaker {
 public:
  // The PrintPreviewController is wrapped in the main navigation container, so the caller gets
  // that container rather than the preview itself.
  std::shared_ptr<ui::ViewController> makePreview(const std::shared_ptr<PageProvider>& provider) override {
    auto preview = std::make_shared<PrintPreviewController>();
    preview->setPageProvider(provider);
    return AppNavigation::makeMainNavigation(preview);
  }
  // A new status view on each call, so every job gets its own.
  std::shared_ptr<PrintStatus> makeStatus() override { return std::make_shared<PrintStatusView>(); }
};

// Builds a factory whose every call makes a new default-constructed Sender, so no sender state
// carries from one job to the next.
template <typename Sender>
JobSenderRegistry::Factory plain() {
  return [] { return std::make_shared<Sender>(); };
}

}  // namespace

void registerPrintServices() {
  using Kind = JobSenderKind;
  JobSenderRegistry::registerSender(Kind::Raw, plain<WiFiJobSender>());
  JobSenderRegistry::registerSender(Kind::Lpd, plain<LpdJobSender>());
  JobSenderRegistry::registerSender(Kind::Bjnp, plain<BJNPJobSender>());
  JobSenderRegistry::registerSender(Kind::Smb, plain<SmbJobSender>());
  JobSenderRegistry::registerSender(Kind::StarMicron, plain<StarMicronJobSender>());
  JobSenderRegistry::registerSender(Kind::Bluetooth, plain<BluetoothJobSender>());
  // The upload transports keep one sender for the process.
  JobSenderRegistry::registerSender(Kind::Ipp, [] { return IppJobSender::sharedInstance(); });
  JobSenderRegistry::registerSender(Kind::Wsd, [] { return WSDJobSender::sharedInstance(); });
  // globals() is read each time the factory runs, so an inetProvider replaced after launch reaches
  // every later job.
  JobSenderRegistry::registerSender(Kind::Inet, [] { return std::make_shared<InetJobSender>(globals().inetProvider); });
  JobSenderRegistry::registerSender(
      Kind::Ptp, [] { return std::make_shared<PtpJobSender>(globals().inetProvider, globals().printerList); });
  // Each Google sender gets a new GoogleCloudPrinterProvider of its own, together with the printer
  // list and settings read from globals() at that call.
  JobSenderRegistry::registerSender(Kind::Google, [] {
    return std::make_shared<GoogleJobSender>(std::make_shared<GoogleCloudPrinterProvider>(), globals().printerList,
                                             globals().settings);
  });
  PrintScreenMaker::setShared(std::make_shared<ApplicationPrintScreens>());
  // A Windows share that refuses a job's login asks over whatever screen
  // shows.
  SMBManager::sharedManager().setLoginPrompt([](const std::string& title, const std::string& message,
                                                SMBManager::LoginAnswer answer, std::function<void()> cancel) {
    auto presenter = ModalPresenter::shared();
    auto* top = presenter ? presenter->topModalController() : nullptr;
    // With no presenter, or nothing on screen to present over, the form cannot show, so the job's
    // login is cancelled at once rather than left waiting for an answer.
    if (!top) {
      cancel();
      return;
    }
    SMBAlertView::initLoginAlertWithTitle(title, message, std::move(answer), std::move(cancel))
        ->showAlertInViewController(top->shared());
  });
}

}  // namespace quorlane
