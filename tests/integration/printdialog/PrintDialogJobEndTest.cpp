// How the print dialog's job ends once the printer has all of it. The
// application is launched headless with the "AirPrint printer" selected,
// a noise page is opened from outside and printed from its preview through
// the dialog to ippeveprinter, behind a link that takes the job at full
// speed but for its last 10-30 KB: those wait in the link's buffer while it
// reads nothing, so the printer's end has acknowledged every byte of the
// job. The idle limit is 3 s. A printer that answers later than twice that
// limit prints the job and the user reads "Printing complete"; one that
// never answers keeps the job at the printer until Cancel withdraws it;
// one that goes away is told in words that say it may still print.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "core/Globals.h"
#include "integration/support/IppJobs.h"
#include "integration/support/OpenedDocument.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SlowLink.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/PrintInteractionController.h"
#include "platform/ui/PrintService.h"
#include "printing/drivers/AirPrint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinterList.h"
#include "screens/views/PrintStatusView.h"
#include "support/InProcessApp.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

test::PeerEnvironment* const jobEndPrinter = test::PeerEnvironment::add("ippeveprinter.sh", {"application/pdf"});

constexpr int kIdleSeconds = 3;
// The link reads 10 KB a tenth of a second and stops once it has read all
// but this much of the job's connection.
constexpr size_t kLeftInTheBuffer = 20'000;
// Room in the link's buffer for that end, with the kernel's bookkeeping.
constexpr int kReceiveBuffer = 256 * 1024;

class PrintDialogJobEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.setRootViewController(delegate->application_didFinishLaunching(false));
    observer = NotificationCenter::defaultCenter().addObserver(
        PrintManager::kPrintFinishedNotification, nullptr, [this](const Notification& note) {
          const auto* error = note.userInfo.count("error") ? note.userInfo.at("error").string() : nullptr;
          ended = error ? *error : "";
        });
  }

  // Prints the page through the dialog to the printer behind a link that
  // stops reading with the job's end in its buffer until the test lets it
  // go; false unless the link took all of the job but that end.
  bool printUntilTheLinkHoldsTheEnd(const test::PeerProcess& printer) {
    const auto page = outside.path() / "Noise.pdf";
    if (!test::writeNoisePdf(page, 1, 0.3)) return false;
    // The dialog is sent a copy of the page about as large.
    pageBytes = std::filesystem::file_size(page);
    const auto jobs = test::ippJobs(printer);
    jobsBefore = jobs.empty() ? 0 : std::stoi(jobs.back().at("job-id"));
    keptBefore = keptPdfs(printer);
    link = std::make_unique<test::SlowLink>(
        printer.address(), test::SlowReading{.bytesPerSecond = 100'000, .receiveBuffer = kReceiveBuffer,
                                             .pauseAfter = pageBytes - kLeftInTheBuffer, .untilLetGo = true});
    const std::string name = link->address() + "/ipp/print";
    uri.emplace(ui::PrintService::kPrinterUriVariable, "ipp://" + name);
    auto airPrint = AirPrint::sharedAirPrint();
    airPrint->setIsPrinting(false);
    globals().printerList->setSelectedPrinter(airPrint->airPrintPrinter());
    if (!test::openInPreview(*delegate, driver, page) || !driver.tap(localized("button.print"))) return false;
    if (!answer(name) || !answer(ui::PrintInteractionController::kPrintTitle)) return false;
    // The link has read up to its pause and then nothing for a second.
    size_t taken = 0;
    auto since = Steady::now();
    const bool whole = driver.waitFor(
        [&] {
          if (link->taken() != taken) {
            taken = link->taken();
            since = Steady::now();
          }
          return taken >= pageBytes - kLeftInTheBuffer && Steady::now() - since >= 1s;
        },
        60);
    heldFrom = since;
    return whole;
  }

  // Presses `title` on the dialog's sheet once it offers it.
  bool answer(const std::string& title) {
    return driver.waitFor([&] { return test::alertOffers(driver, title); }, 60) && driver.answerAlert(title);
  }

  // The PDFs the printer has kept of its jobs.
  static std::vector<std::filesystem::path> keptPdfs(const test::PeerProcess& printer) {
    auto files = printer.files("jobs");
    std::erase_if(files, [](const auto& file) { return file.extension() != ".pdf"; });
    return files;
  }
  // Those it kept of the test's job.
  std::vector<std::filesystem::path> newPdfs(const test::PeerProcess& printer) {
    auto files = keptPdfs(printer);
    std::erase_if(files, [&](const auto& file) { return std::ranges::find(keptBefore, file) != keptBefore.end(); });
    return files;
  }

  std::shared_ptr<PrintStatusView> status() {
    return std::dynamic_pointer_cast<PrintStatusView>(globals().printManager->status());
  }
  // What the status says now; empty when it is not shown.
  std::string statusText() {
    auto view = status();
    return view && view->superview() ? view->textLabel()->text() : "";
  }

  // Lets `seconds` of real time pass; false when the status meanwhile said
  // anything but "Printing..." or the job ended.
  bool staysPrinting(std::chrono::seconds seconds) {
    bool steady = true;
    driver.waitFor(
        [&] {
          steady = steady && statusText() == localized("status.printing") && !ended;
          return !steady;
        },
        static_cast<double>(seconds.count()));
    return steady;
  }

  // Waits until the status says something else than `from`, for up to
  // `seconds`; what it said.
  std::string nextWords(double seconds, const std::string& from = localized("status.printing")) {
    std::string told;
    driver.waitFor(
        [&] {
          const std::string now = statusText();
          if (now != from) told = now;
          return !told.empty();
        },
        seconds);
    return told;
  }

  // Once the link has passed on all it will and the printer is done with
  // it: the state of the test's one job.
  std::string jobState(const test::PeerProcess& printer) {
    driver.waitFor([&] { return link->carrying() == 0; }, 60);
    std::string state;
    driver.waitFor(
        [&] {
          auto jobs = test::ippJobs(printer);
          std::erase_if(jobs, [&](auto& job) { return std::stoi(job["job-id"]) <= jobsBefore; });
          state = jobs.size() == 1 ? jobs[0]["job-state"] : std::to_string(jobs.size()) + " jobs";
          return state != "pending-held" && state != "processing" && state != "pending";
        },
        20);
    return state;
  }

  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  test::TempDir outside{"print-dialog-job-end"};
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  test::ScopedEnv idle{"QUORLANE_HTTP_IDLE_SECONDS", std::to_string(kIdleSeconds)};
  std::optional<test::ScopedEnv> uri;
  std::unique_ptr<test::SlowLink> link;
  size_t pageBytes = 0;
  int jobsBefore = 0;
  std::vector<std::filesystem::path> keptBefore;
  Steady::time_point heldFrom;
  // What the job's end said: empty for success.
  std::optional<std::string> ended;
  NotificationCenter::Observer observer;
};

// The printer reads on after a silence of over twice the idle limit:
// the user is never told a failure, reads "Printing complete" once the
// printer said the job printed, and the printer printed it once, whole.
TEST_F(PrintDialogJobEnd, APrinterThatAnswersLateIsWaitedForAndPrintsTheJobOnce) {
  if (jobEndPrinter->notInstalled()) GTEST_SKIP() << jobEndPrinter->error();
  auto* printer = jobEndPrinter->peer();
  ASSERT_TRUE(printer) << jobEndPrinter->error();

  ASSERT_TRUE(printUntilTheLinkHoldsTheEnd(*printer));
  EXPECT_TRUE(staysPrinting(std::chrono::seconds(2 * kIdleSeconds + 1)))
      << "the status said \"" << statusText() << "\" while the printer had the job";
  const double held = std::chrono::duration<double>(Steady::now() - heldFrom).count();
  link->letGo();
  const std::string told = nextWords(60);
  std::printf("the link held the job's end for %.1f s; \"%s\" %.1f s after it began to\n", held, told.c_str(),
              std::chrono::duration<double>(Steady::now() - heldFrom).count());
  EXPECT_EQ(told, localized("status.complete"));
  EXPECT_TRUE(link->readOn());
  ASSERT_TRUE(driver.waitFor([&] { return ended.has_value(); }, 10));
  EXPECT_EQ(*ended, "");
  EXPECT_EQ(jobState(*printer), "completed");
  const auto kept = newPdfs(*printer);
  ASSERT_EQ(kept.size(), 1u);
  std::string error;
  auto printed = gfx::PdfDocument::open(kept[0], &error);
  ASSERT_TRUE(printed) << error;
  EXPECT_EQ(printed->pageCount(), 1);
}

// A printer that has the job whole and never answers, its connection
// there: the job stays at the printer past twice the idle limit, and
// Cancel then withdraws it by its number: the user reads "Stopped", and
// the printer cancels the job: it never prints it.
TEST_F(PrintDialogJobEnd, APrinterThatNeverAnswersKeepsTheJobUntilCancelWithdrawsIt) {
  if (jobEndPrinter->notInstalled()) GTEST_SKIP() << jobEndPrinter->error();
  auto* printer = jobEndPrinter->peer();
  ASSERT_TRUE(printer) << jobEndPrinter->error();

  ASSERT_TRUE(printUntilTheLinkHoldsTheEnd(*printer));
  EXPECT_TRUE(staysPrinting(std::chrono::seconds(2 * kIdleSeconds + 2)))
      << "the status said \"" << statusText() << "\" while the printer had the job";
  auto view = status();
  ASSERT_TRUE(view);
  const auto tapped = Steady::now();
  ASSERT_TRUE(driver.tap(view->cancelButton().get()));
  EXPECT_EQ(statusText(), localized("status.stopping"));
  const std::string told = nextWords(30, localized("status.stopping"));
  std::printf("\"%s\" %.1f s after Cancel\n", told.c_str(),
              std::chrono::duration<double>(Steady::now() - tapped).count());
  EXPECT_EQ(told, "Stopped");
  ASSERT_TRUE(driver.waitFor([&] { return ended.has_value(); }, 10));
  EXPECT_EQ(*ended, "Stopped");
  // The printer reads on at last; the job it numbered stays cancelled.
  link->letGo();
  const std::string state = jobState(*printer);
  std::printf("the job on the printer: %s\n", state.c_str());
  EXPECT_EQ(state, "canceled");
}

// A printer that has the job whole and is then gone (it resets the
// connection, as one that restarts does) is told at once, in words that
// say it took the job and may still print it: never a failure.
TEST_F(PrintDialogJobEnd, APrinterGoneWithTheWholeJobIsToldItMayStillPrint) {
  if (jobEndPrinter->notInstalled()) GTEST_SKIP() << jobEndPrinter->error();
  auto* printer = jobEndPrinter->peer();
  ASSERT_TRUE(printer) << jobEndPrinter->error();

  ASSERT_TRUE(printUntilTheLinkHoldsTheEnd(*printer));
  // The job is at the printer before it goes away.
  EXPECT_TRUE(staysPrinting(2s));
  const auto gone = Steady::now();
  link->resetConnections();
  link->letGo();  // and finds its connections reset
  const std::string told = nextWords(30);
  const double after = std::chrono::duration<double>(Steady::now() - gone).count();
  std::printf("\"%s\" %.1f s after the printer went\n", told.c_str(), after);
  EXPECT_EQ(told, localized("status.unconfirmed"));
  // At once, with room for a machine busy with twice as many programs as
  // it has cores.
  EXPECT_LT(after, kIdleSeconds + 5.0);
  EXPECT_EQ(driver.currentAlert(), nullptr) << "an alert said: " << driver.currentAlert()->message.value_or("");
  ASSERT_TRUE(driver.waitFor([&] { return ended.has_value(); }, 10));
  EXPECT_EQ(*ended, localized("status.unconfirmed"));
  const std::string state = jobState(*printer);
  std::printf("the job on the printer: %s\n", state.c_str());
  EXPECT_NE(state, "completed");
}

}  // namespace
}  // namespace quorlane
