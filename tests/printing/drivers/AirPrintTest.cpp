/*
 * Drives the AirPrint driver class and the shared print dialog through a headless UI driver. The
 * tests cover the synthetic printer it registers, its papers and the default paper for each
 * locale, and how copies and busy states gate new documents. They also cover the dialog's paper
 * choice, jobs that reach a test print destination, and jobs that fail to reach a dead one. Each
 * test starts from a fresh printer list with the synthetic printer selected. The adapter and
 * dialog are process-wide shared objects, so the fixture resets the adapter's printing flag.
 * Documents are real PDFs written into a temporary directory and reopened as printing items.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "TestPrintDestination.h"
#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/PrintInteractionController.h"
#include "platform/ui/PrintingItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "printing/drivers/AirPrint.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"

namespace quorlane {
namespace {

// A PDF of `pages` written to `path`, as the dialog gets it: its file held open.
std::shared_ptr<const ui::PrintingItem> pdfOfPages(const std::filesystem::path& path,
                                                   const std::vector<gfx::Size>& pages) {
  // Every page gets the same small black square, so pages differ only in size. The file is
  // finished before it is reopened. A failed finish or open is recorded as a test failure, but the
  // item, possibly null, is still returned.
  auto pdf = gfx::PdfContext::create(path);
  for (auto size : pages) {
    pdf->beginPage(size);
    pdf->fillRect({10, 10, 20, 20}, gfx::Color::black());
  }
  EXPECT_TRUE(pdf->finish());
  std::string error;
  auto item = ui::PrintingItem::open(path, &error);
  EXPECT_TRUE(item) << error;
  return item;
}

class AirPrintTest : public ::testing::Test {
 protected:
  // Members are built first in declaration order, so the German locale, scoped globals, driver,
  // temporary directory and the shared adapter and dialog all exist before this body runs.
  AirPrintTest() {
    // A printer list saved by an earlier run is deleted, so the new list starts with only what
    // configureAirPrint adds.
    std::filesystem::remove(HXPrinterList::path());
    globals().printerList = std::make_shared<HXPrinterList>();
    // The adapter is shared across tests, so a printing flag left set by a test that ended
    // mid-dialog would make printFile refuse documents here.
    airPrint->setIsPrinting(false);
    airPrint->configureAirPrint();
    // configureAirPrint must run before this, so that airPrintPrinter has a printer to select.
    globals().printerList->setSelectedPrinter(airPrint->airPrintPrinter());
    driver.setRootViewController(std::make_shared<ui::ViewController>());
  }
  // The dialog's printer look-ups read the environment on workers: the test
  // ends once they have, before its locale is put back.
  ~AirPrintTest() override { WorkerPool::shared().waitIdle(); }

  HXProfile& profile() { return *airPrint->airPrintPrinter()->profile(); }
  // Each call writes a new numbered file: document-1.pdf, document-2.pdf and so on. A later test
  // reads the latest one back by rebuilding its name from madeDocuments.
  std::shared_ptr<const ui::PrintingItem> pdfOfPages(const std::vector<gfx::Size>& pages) {
    return quorlane::pdfOfPages(dir / ("document-" + std::to_string(++madeDocuments) + ".pdf"), pages);
  }

  // The fixture's default locale; tests that need another nest their own ScopedEnv inside it.
  test::ScopedEnv locale{"LC_ALL", "de_DE.UTF-8"};
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  test::TempDir dir;
  int madeDocuments = 0;
  std::shared_ptr<AirPrint> airPrint = AirPrint::sharedAirPrint();
  std::shared_ptr<ui::PrintInteractionController> dialog = ui::PrintInteractionController::sharedPrintController();
};

TEST_F(AirPrintTest, SyntheticPrinterAndItsPapers) {
  auto printer = airPrint->airPrintPrinter();
  ASSERT_TRUE(printer);
  // The synthetic printer is the list's only entry.
  EXPECT_EQ(globals().printerList->printers(), HXPrinterList::Printers{printer});
  EXPECT_EQ(printer->title(), "AirPrint printer");
  EXPECT_EQ(printer->publicId(), "AirPrint");
  EXPECT_EQ(printer->type(), 1);
  EXPECT_EQ(printer->protocol(), "AIRPRINT");
  EXPECT_EQ(printer->address(), "-");
  EXPECT_EQ(printer->description(), localized("airprint.description"));
  EXPECT_TRUE(printer->online());
  EXPECT_EQ(printer->dpi(), 300);
  EXPECT_TRUE(printer->hasLandscape());
  EXPECT_TRUE(printer->hasColor());
  ASSERT_TRUE(printer->profile());
  EXPECT_EQ(printer->profile()->margin(), 0);

  struct Row {
    const char* serverId;
    const char* title;
    int32_t width, height;
  };
  const Row rows[] = {
      {"na_index-4x6_4x6in", "Photo, 4x6 inch", 1016, 1524},
      {"na_number-10_4.125x9.5in", "Commercial Envelope 10", 1047, 2413},
      {"iso_dl_110x220mm", "DL Envelope", 1100, 2201},
      {"jis_b5_182x257mm", "B5 (Japanese)", 1816, 2568},
      {"na_legal_8.5x14in", "Legal", 2159, 3556},
      {"na_letter_8.5x11in", "Letter", 2159, 2794},
      {"iso_a4_210x297mm", "A4", 2099, 2970},
  };
  // Paper order is fixed here, and other tests index papers by position: 4 is Legal, 5 is Letter
  // and 6 is A4.
  ASSERT_EQ(printer->papers().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& paper = *printer->papers()[i];
    SCOPED_TRACE(rows[i].serverId);
    EXPECT_EQ(paper.serverId(), rows[i].serverId);
    EXPECT_EQ(paper.title(), rows[i].title);
    EXPECT_EQ(paper.width(), rows[i].width);
    EXPECT_EQ(paper.height(), rows[i].height);
    EXPECT_EQ(paper.displayWidth(), rows[i].width);
    EXPECT_EQ(paper.displayHeight(), rows[i].height);
    EXPECT_FALSE(paper.custom());
  }
}

TEST_F(AirPrintTest, DefaultPaperFollowsTheLocaleWhenThePrinterIsReported) {
  struct Case {
    const char* locale;
    const char* paper;
  };
  for (auto c : {Case{"en_US.UTF-8", "Letter"}, Case{"de_DE.UTF-8", "A4"}, Case{"en_GB", "A4"}}) {
    SCOPED_TRACE(c.locale);
    test::ScopedEnv env("LC_ALL", c.locale);
    // A paper chosen earlier gives way to the locale's.
    profile().setPaper(airPrint->airPrintPrinter()->papers()[4]);
    // Reporting the selected printer is the step that applies the locale's default paper.
    globals().printerList->reportSelectedPrinter();
    ASSERT_TRUE(profile().paper());
    EXPECT_EQ(profile().paper()->title(), c.paper);
    // The chosen paper must be the printer's own object, not an equal copy: A4 sits at index 6 and
    // Letter at 5.
    EXPECT_EQ(profile().paper(), airPrint->airPrintPrinter()->papers()[c.paper == std::string("A4") ? 6 : 5]);
  }
}

TEST_F(AirPrintTest, CopiesBecomePrintingItemsOfAHiddenCopyCount) {
  // Three copies become three printing items, because the dialog's own copy count is hidden.
  profile().setCopies(3);
  auto button = std::make_shared<ui::Button>();
  button->setFrame({100, 200, 80, 40});
  driver.window().addSubview(button);
  const auto data = pdfOfPages({{595, 842}});

  // The button's bounds and the button itself give the dialog something to anchor to on larger
  // screens.
  ASSERT_TRUE(airPrint->printFile(data, button->bounds(), button));
  EXPECT_TRUE(airPrint->isPrinting());
  EXPECT_FALSE(dialog->showsNumberOfCopies());
  EXPECT_EQ(dialog->printingItems(), ui::PrintingItems(3, data));
  EXPECT_EQ(dialog->printInfo()->jobName(), "Document from App");
  // A second document while the printers are looked for is not taken.
  EXPECT_FALSE(airPrint->printFile(data, button->bounds(), button));
  // The Cancel sheet appears only after the printer look-up finishes on a worker, so dialogShows
  // waits for it.
  ASSERT_TRUE(test::dialogShows(driver, ui::PrintInteractionController::kCancelTitle));
  // On a phone the options rise from the bottom.
  EXPECT_FALSE(driver.currentAlert()->anchor);

  // A second document while the options are shown is not taken.
  EXPECT_FALSE(airPrint->printFile(data, button->bounds(), button));
  EXPECT_TRUE(airPrint->isPrinting());
  // Cancelling clears both the printing flag and the dialog's items.
  EXPECT_TRUE(driver.answerAlert(ui::PrintInteractionController::kCancelTitle));
  EXPECT_FALSE(airPrint->isPrinting());
  EXPECT_TRUE(dialog->printingItems().empty());

  // On a tablet they float next to the button.
  driver.setDevice(ui::DeviceProfile::tablet());
  ASSERT_TRUE(airPrint->printFile(data, button->bounds(), button));
  ASSERT_TRUE(test::dialogShows(driver, ui::PrintInteractionController::kCancelTitle));
  // The expected anchor is the frame the button was given in the window.
  EXPECT_EQ(driver.currentAlert()->anchor, ui::Rect(100, 200, 80, 40));
  // Dismissing without an answer also clears the printing flag.
  dialog->dismissAnimated(false);
  EXPECT_FALSE(airPrint->isPrinting());
}

TEST_F(AirPrintTest, ClosingTheDialogWhileThePrintersAreLookedForShowsNothingLater) {
  // The items are put on the dialog directly, not through the adapter, so only the dialog's own
  // busy state is in play.
  dialog->setPrintingItems({pdfOfPages({{595, 842}})});
  std::optional<bool> completed;
  ASSERT_TRUE(dialog->presentAnimated(
      true, [&](ui::PrintInteractionController&, const ui::PrintService::Outcome& outcome) {
        completed = !outcome.cancelled;
      }));
  EXPECT_TRUE(dialog->isBusy());
  // Closing while busy runs the completion at once with a cancelled outcome.
  dialog->dismissAnimated(false);
  ASSERT_TRUE(completed.has_value());
  EXPECT_FALSE(*completed);
  EXPECT_FALSE(dialog->isBusy());
  EXPECT_TRUE(dialog->printingItems().empty());
  // The printers found afterwards bring up no sheet.
  WorkerPool::shared().waitIdle();
  driver.runUntilIdle();
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

TEST_F(AirPrintTest, DataTheDialogCannotPrintShowsNothing) {
  // An empty file and one cut off after the header both open as items but cannot be printed.
  // printFile refuses them without touching the printing flag or showing a sheet.
  for (const std::string content : {"", "%PDF-1"}) {
    SCOPED_TRACE(content);
    test::writeFile(dir / "not a document.pdf", content);
    auto data = ui::PrintingItem::open(dir / "not a document.pdf", nullptr);
    ASSERT_TRUE(data);
    EXPECT_FALSE(airPrint->printFile(data, {}, nullptr));
    EXPECT_FALSE(airPrint->isPrinting());
    EXPECT_EQ(driver.currentAlert(), nullptr);
  }
}

TEST_F(AirPrintTest, ChoosesTheOfferedPaperOfTheProfile) {
  const std::vector<std::shared_ptr<ui::PrintPaper>> offered = {
      std::make_shared<ui::PrintPaper>("na_letter_8.5x11in", ui::Size{612, 792}),
      std::make_shared<ui::PrintPaper>("na_legal_8.5x14in", ui::Size{612, 1008}),
      std::make_shared<ui::PrintPaper>("iso_a4_210x297mm", ui::Size{595.3, 841.9}),
  };
  struct Case {
    const char* serverId;
    const char* chosen;  // none: the dialog chooses
  };
  for (auto c : {Case{"iso_a4_210x297mm", "iso_a4_210x297mm"}, Case{"na_legal_8.5x14in", "na_legal_8.5x14in"},
                 Case{"custom_roll_58x80mm", nullptr}}) {
    SCOPED_TRACE(c.serverId);
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(c.serverId);
    profile().setPaper(paper);
    // Matching compares the profile paper's server id with the offered papers' names. An id that
    // no offered paper has returns null, so the dialog keeps its own choice.
    auto chosen = airPrint->printInteractionController_choosePaper(*dialog, offered);
    if (c.chosen) {
      ASSERT_TRUE(chosen);
      EXPECT_EQ(chosen->name(), c.chosen);
    } else {
      EXPECT_FALSE(chosen);
    }
  }
}

TEST_F(AirPrintTest, PrintSubmitsEveryItemToThePickedDestinationWithTheJobsOptions) {
  // The test needs a local print destination; where none can be set up, it is skipped with the
  // reason.
  if (!test::TestPrintDestination::available()) GTEST_SKIP() << test::TestPrintDestination::error();
  test::TestPrintDestination destination;
  struct Case {
    const char* name;
    bool landscape;
    int64_t color;
    const char* paperId;  // the profile's paper
    std::map<std::string, std::string> options;
  };
  const Case cases[] = {
      {"portrait, printer's colour", false, 0, "iso_a4_210x297mm",
       {{"media", "iso_a4_210x297mm"}, {"orientation-requested", "portrait"}, {"print-color-mode", "color"}}},
      {"landscape, monochrome", true, 1, "na_legal_8.5x14in",
       {{"media", "na_legal_8.5x14in"}, {"orientation-requested", "landscape"}, {"print-color-mode", "monochrome"}}},
      // A paper the printer does not take: the one nearest the page.
      {"colour, paper not offered", false, 2, "custom_roll_58x80mm",
       {{"media", "na_letter_8.5x11in"}, {"orientation-requested", "portrait"}, {"print-color-mode", "color"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    profile().setLandscape(c.landscape);
    // Colour settings 0 and 2 both ask for color and 1 asks for monochrome, as the cases'
    // print-color-mode options show.
    profile().setColor(c.color);
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(c.paperId);
    profile().setPaper(paper);
    profile().setCopies(2);
    // Two Letter-sized pages. The last case's unoffered paper falls back to Letter because Letter
    // is nearest to these pages.
    const auto data = pdfOfPages({{612, 792}, {612, 792}});
    // madeDocuments now holds the number of the file just written, so this reads the exact bytes
    // each copy must match.
    const std::string pdf = test::readFile(dir / ("document-" + std::to_string(madeDocuments) + ".pdf"));
    // Counting from here keeps documents from earlier cases out of the check.
    const auto before = test::TestPrintDestination::documents().size();
    // Two copies in the profile mean two printing items, hence two documents and two jobs below.
    ASSERT_TRUE(airPrint->printFile(data, {}, nullptr));
    // First the destination, then the options for it.
    ASSERT_TRUE(test::dialogShows(driver, test::TestPrintDestination::name()));
    EXPECT_EQ(driver.currentAlert()->message, "Choose a printer");
    EXPECT_TRUE(driver.answerAlert(test::TestPrintDestination::name()));
    ASSERT_TRUE(test::dialogShows(driver, ui::PrintInteractionController::kPrintTitle));
    ASSERT_TRUE(dialog->paper());
    // The paper the dialog settled on must be the one sent as media.
    EXPECT_EQ(dialog->paper()->name(), c.options.at("media"));
    EXPECT_TRUE(driver.answerAlert(ui::PrintInteractionController::kPrintTitle));
    // From the adapter's side, printing is over once the dialog is answered, though the files may
    // still be arriving.
    EXPECT_FALSE(airPrint->isPrinting());
    // The destination names a document's file before it has written it all.
    auto written = [&] {
      // Passes only once exactly two new documents exist and each matches the source PDF byte for
      // byte.
      auto documents = test::TestPrintDestination::documents();
      if (documents.size() != before + 2) return false;
      for (size_t n = before; n < before + 2; ++n) {
        if (test::readFile(documents[n]) != pdf) return false;
      }
      return true;
    };
    EXPECT_TRUE(test::waitFor(written)) << "both copies arrive whole";
    auto jobs = test::TestPrintDestination::jobs();
    ASSERT_GE(jobs.size(), 2u);
    // Only the last two jobs belong to this case. Each must carry the job name and every option
    // the case expects.
    for (size_t n = jobs.size() - 2; n < jobs.size(); ++n) {
      EXPECT_EQ(jobs[n]["job-name"], "Document from App");
      for (const auto& [key, value] : c.options) EXPECT_EQ(jobs[n][key], value) << key;
    }
  }
  // Jobs leave nothing behind in Temp.
  std::error_code ignored;
  // Passes if the temp directory is absent or empty; an error while checking counts as not empty
  // instead of throwing.
  EXPECT_TRUE(!std::filesystem::exists(Paths::temp()) || std::filesystem::is_empty(Paths::temp(), ignored));
}

TEST_F(AirPrintTest, ADestinationThatCannotBeReachedIsReportedAsAFailure) {
  // Nothing listens on the printer's port.
  test::ScopedEnv unreachable(ui::PrintService::kPrinterUriVariable, "ipp://127.0.0.1:1/ipp/print");
  dialog->setPrintingItems({pdfOfPages({{595, 842}}), pdfOfPages({{595, 842}})});
  // The outer optional records that the completion ran; the inner one holds the error it reported,
  // if any.
  std::optional<std::optional<std::string>> reported;
  ASSERT_TRUE(dialog->presentAnimated(
      true,
      [&](ui::PrintInteractionController&, const ui::PrintService::Outcome& outcome) {
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_FALSE(outcome.printed);
        reported = outcome.error;
      }));
  // The destinations sheet names the printer by its URI without the scheme.
  ASSERT_TRUE(test::dialogShows(driver, "127.0.0.1:1/ipp/print"));
  EXPECT_TRUE(driver.answerAlert("127.0.0.1:1/ipp/print"));
  ASSERT_TRUE(test::dialogShows(driver, ui::PrintInteractionController::kPrintTitle));
  // The printer lists no papers: none is asked for.
  EXPECT_FALSE(dialog->paper());
  EXPECT_TRUE(driver.answerAlert(ui::PrintInteractionController::kPrintTitle));
  // The failure arrives after the connection attempt, not within the answering call, so the test
  // waits for the completion before going on.
  ASSERT_TRUE(test::waitFor([&] { return reported.has_value(); }));
  // Draining the driver lets the alert that reports the error be shown.
  driver.runUntilIdle();
  ASSERT_TRUE(reported->has_value());
  EXPECT_NE((*reported)->find("cannot reach 127.0.0.1:1/ipp/print"), std::string::npos) << **reported;
  // The user is told.
  ASSERT_NE(driver.currentAlert(), nullptr);
  EXPECT_EQ(driver.currentAlert()->message, **reported);
  // Dismisses the error alert by its first button so the dialog can be presented again.
  driver.answerAlert(0);

  // Cancel on the destinations closes the dialog without printing.
  reported.reset();
  dialog->setPrintingItems({pdfOfPages({{595, 842}})});
  ASSERT_TRUE(dialog->presentAnimated(
      true, [&](ui::PrintInteractionController&, const ui::PrintService::Outcome& outcome) {
        EXPECT_TRUE(outcome.cancelled);
        reported = outcome.error;
      }));
  ASSERT_TRUE(test::dialogShows(driver, ui::PrintInteractionController::kCancelTitle));
  EXPECT_TRUE(driver.answerAlert(ui::PrintInteractionController::kCancelTitle));
  ASSERT_TRUE(reported.has_value());
  // A cancel reports no error at all: the completion ran, but its error is empty.
  EXPECT_FALSE(reported->has_value());
  EXPECT_FALSE(dialog->isPresented());
}

}  // namespace
}  // namespace quorlane
