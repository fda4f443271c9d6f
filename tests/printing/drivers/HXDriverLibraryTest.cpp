/*
 * Checks how the process-wide driver-library registry turns announced model texts into driver
 * strings, and how the adapter base class behaves on its own. Before each test the fixture
 * registers stub adapters under codes 0 to 3. driverForModel normalises the text, asks those
 * adapters, and otherwise answers the generic monochrome PCL driver. Because registration is
 * static, each test registers what it needs itself.
 */
#include <gtest/gtest.h>

#include <thread>

#include "printing/drivers/Canon.h"
#include "printing/drivers/Epson.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/drivers/Hplip.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/model/HXPrinter.h"
#include "core/util/StringUtils.h"
#include "support/CapturingLogSink.h"

namespace quorlane {
namespace {

// Both are full driver strings; the last generic-driver test checks that they equal what
// composeDriver builds from the kit's model and title strings.
const std::string kPcl5e(HplipDriverStrings::kPcl5e);
const std::string kPcl5c(HplipDriverStrings::kPcl5c);

// Adapters that answer findDriver the way the real ones do for a few models.
class ListedModels : public HXDriverLibrary {
 public:
  // Answers only an exact, case-sensitive match against its list. The driver is composed with the
  // listed model as both model and title under the given library code. Anything else gives
  // nullopt, so resolution moves on.
  ListedModels(int32_t code, std::vector<std::string> models) : code_(code), models_(std::move(models)) {}
  std::optional<std::string> findDriver(const std::string& model) override {
    for (const auto& known : models_) {
      if (known == model) return HXPrinter::composeDriver(code_, known, known);
    }
    return std::nullopt;
  }

 private:
  int32_t code_;
  std::vector<std::string> models_;
};

class IvecModels : public HXDriverLibrary {
 public:
  // Claims any text containing canon in any case. It passes the text it received through as the
  // title, so a case can see which model text the registry handed over.
  std::optional<std::string> findDriver(const std::string& model) override {
    std::string lower = model;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("canon") == std::string::npos) return std::nullopt;
    return HXPrinter::composeDriver(HXPrinter::kLibraryCanon, "Internal IVEC driver", model);
  }
};

class DriverResolutionTest : public ::testing::Test {
 protected:
  // Re-registering every code before each test replaces whatever another test left under it.
  void SetUp() override {
    HXDriverLibrary::registerLibrary(0, gutenprint_);
    HXDriverLibrary::registerLibrary(1, hplip_);
    HXDriverLibrary::registerLibrary(2, epson_);
    HXDriverLibrary::registerLibrary(3, canon_);
  }
  // The HP inkjet sits in the code-0 stub although an HP stub exists at code 1, so its expected
  // driver shows which adapter answered.
  std::shared_ptr<HXDriverLibrary> gutenprint_ =
      std::make_shared<ListedModels>(0, std::vector<std::string>{"HP DeskJet 5550", "Brother HL-L8350CDW"});
  std::shared_ptr<HXDriverLibrary> hplip_ = std::make_shared<ListedModels>(1, std::vector<std::string>{"HP LaserJet 1020"});
  std::shared_ptr<HXDriverLibrary> epson_ = std::make_shared<ListedModels>(2, std::vector<std::string>{"EPSON XP-600"});
  std::shared_ptr<HXDriverLibrary> canon_ = std::make_shared<IvecModels>();
};

TEST_F(DriverResolutionTest, ModelTextsResolveToTheExpectedDriver) {
  const std::string laserJet = HXPrinter::composeDriver(1, "HP LaserJet 1020", "HP LaserJet 1020");
  // Parentheses, a leading Hewlett-Packard, and repeated or trailing spaces all reduce to HP
  // LaserJet 1020. Canon iP100 series and iP90 reach the Canon stub as Canon PIXMA iP5000, while
  // Canon MG5200 arrives unchanged. Some Kyocera and Brother models are expected on kPcl5c rather
  // than kPcl5e.
  struct Case {
    std::optional<std::string> model;
    std::string driver;
  } cases[] = {
      {std::nullopt, kPcl5e},
      {"", kPcl5e},
      {"CUPS Generic Printer", kPcl5e},
      {"(HP LaserJet 1020)", laserJet},
      {"(", kPcl5e},
      {"Hewlett-Packard LaserJet 1020", laserJet},
      {"Hewlett-Packard HP LaserJet 1020", laserJet},
      {"Hewlett-Packard   LaserJet 1020  ", laserJet},
      {"Canon iP100 series", HXPrinter::composeDriver(3, "Internal IVEC driver", "Canon PIXMA iP5000")},
      {"Canon iP90", HXPrinter::composeDriver(3, "Internal IVEC driver", "Canon PIXMA iP5000")},
      {"Canon MG5200", HXPrinter::composeDriver(3, "Internal IVEC driver", "Canon MG5200")},
      {"Kyocera FS-C2626MFP", kPcl5e},
      {"KYOCERA TASKalfa 300ci", kPcl5c},
      {"Kyocera TASKalfa 2550ci", kPcl5e},
      {"Kyocera Ecosys P2135d", kPcl5e},  // unlisted: falls through to the generic driver
      {"Brother HL-4150CDN", kPcl5c},
      {"Brother HL-5450DN", kPcl5e},
      {"brother hl-3170cdw", kPcl5e},
      {"Brother HL-L8350CDW", HXPrinter::composeDriver(0, "Brother HL-L8350CDW", "Brother HL-L8350CDW")},
      {"HP DeskJet 5550", HXPrinter::composeDriver(0, "HP DeskJet 5550", "HP DeskJet 5550")},
      {"HP Nonexistent 1", kPcl5e},
      {"EPSON XP-600", HXPrinter::composeDriver(2, "EPSON XP-600", "EPSON XP-600")},
      {"Xerox Phaser 3020", kPcl5e},
  };
  for (const auto& c : cases) {
    // The streamed text names the failing case, with nullopt shown as (none).
    EXPECT_EQ(HXDriverLibrary::driverForModel(c.model), c.driver) << c.model.value_or("(none)");
  }
}

// Every way a printer announces its model (DNS-SD product in parentheses,
// SNMP and WS-Discovery maker and model, any case, a trailing " Series")
// finds the driver of that model in the real adapters' tables.
TEST(DriverResolution, AnnouncedFormsOfEveryFamilyFindTheirModel) {
  // The real adapters, not stubs, decide these results through their own model tables.
  auto gutenprint = std::make_shared<Gutenprint>();
  auto hplip = std::make_shared<Hplip>();
  auto epson = std::make_shared<Epson>();
  auto canon = std::make_shared<Canon>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, gutenprint);
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, hplip);
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryEpson, epson);
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, canon);
  struct Family {
    std::vector<std::string> forms;
    int32_t library;
    std::string code;
  } families[] = {
      {{"EPSON ET-2750 Series", "Epson ET-2750 Series", "(EPSON ET-2750 Series)", "EPSON ET-2750", "epson et-2750 series",
        "EPSON ET-2750 SERIES "},
       HXPrinter::kLibraryEpson, "ET-2750"},
      {{"HP LaserJet Pro M402dn", "(HP LaserJet Pro M402dn)", "Hewlett-Packard HP LaserJet Pro M402dn",
        "HP LaserJet Pro M402 Series", "hp laserjet pro m402 series"},
       HXPrinter::kLibraryHplip, ""},
      {{"Canon MG5300 series", "CANON MG5300 Series", "(Canon MG5300 series)"}, HXPrinter::kLibraryCanon,
       "Internal IVEC driver"},
      {{"Epson Stylus Photo R2400", "EPSON Stylus Photo R2400 Series", "(epson stylus photo r2400)"},
       HXPrinter::kLibraryGutenprint, ""},
  };
  // Each family lists the forms of one model, the library all of them must reach and, when not
  // empty, the code each must have. The Epson Stylus Photo R2400 is expected on Gutenprint
  // although the Epson adapter is registered, so the library follows the model, not the maker.
  for (const auto& family : families) {
    std::optional<std::string> first;
    for (const auto& form : family.forms) {
      const auto driver = HXDriverLibrary::driverForModel(form);
      EXPECT_EQ(HXPrinter::driverLibrary(driver), family.library) << form << ": " << driver;
      if (!family.code.empty()) {
        EXPECT_TRUE(caseInsensitiveEquals(HXPrinter::driverCode(driver).value_or(""), family.code)) << form;
      }
      // One model, whatever the form: the same driver code.
      if (!first) first = HXPrinter::driverCode(driver);
      // For Canon, the fixed-code check above already ties every form to one code.
      if (family.library != HXPrinter::kLibraryCanon) {
        EXPECT_TRUE(caseInsensitiveEquals(HXPrinter::driverCode(driver).value_or(""), first.value_or(""))) << form;
      }
    }
  }
}

TEST_F(DriverResolutionTest, MissingAdaptersFallBackToTheGenericDriver) {
  // The test expects the registry not to keep adapters alive. Once these pointers are dropped,
  // getLibrary(1) answers null and the Canon text ends on the generic driver.
  canon_.reset();
  hplip_.reset();
  EXPECT_EQ(HXDriverLibrary::driverForModel("Canon MG5200"), kPcl5e);
  EXPECT_EQ(HXDriverLibrary::driverForModel("HP DeskJet 5550"),
            HXPrinter::composeDriver(0, "HP DeskJet 5550", "HP DeskJet 5550"));
  EXPECT_EQ(HXDriverLibrary::getLibrary(1), nullptr);
  EXPECT_EQ(HXDriverLibrary::getLibrary(0), gutenprint_);
}

TEST(DriverLibraryTest, UnknownCodesAnswerNoneAndLogOnce) {
  auto sink = test::CapturingLogSink::install();
  // Neither code is registered anywhere. Each lookup is expected to log once, so the two calls
  // give a count of 2.
  for (int32_t code : {4, -1}) {
    EXPECT_EQ(HXDriverLibrary::getLibrary(code), nullptr);
  }
  auto texts = sink->texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Incorrect driver library code"), 2);
  // Removes the capturing sink so that later tests do not log into it.
  Logger::shared().removeAllSinks();
}

TEST(DriverLibraryTest, OnlyTheMonochromePclDriverIsGeneric) {
  EXPECT_TRUE(HXDriverLibrary::isGeneric(kPcl5e));
  EXPECT_FALSE(HXDriverLibrary::isGeneric(kPcl5c));
  EXPECT_FALSE(HXDriverLibrary::isGeneric(std::nullopt));
  // The constants are what composing the titles and kit model names gives.
  EXPECT_EQ(kPcl5e, HXPrinter::composeDriver(1, std::string(HplipDriverStrings::kPcl5eModel),
                                             std::string(HplipDriverStrings::kPcl5eTitle)));
  EXPECT_EQ(kPcl5c, HXPrinter::composeDriver(1, std::string(HplipDriverStrings::kPcl5cModel),
                                             std::string(HplipDriverStrings::kPcl5cTitle)));
}

TEST(DriverLibraryTest, BaseAdapterKnowsNothingAndStopMarksTheError) {
  // A bare base adapter lists no drivers and refuses every step. stop() is its one effect.
  HXDriverLibrary library;
  HXPrinter printer;
  std::vector<std::string> drivers;
  library.populateDrivers(drivers);
  EXPECT_TRUE(drivers.empty());
  EXPECT_FALSE(library.findDriver("HP LaserJet 1020"));
  EXPECT_FALSE(library.setDriverDetails(printer));
  EXPECT_FALSE(library.print());

  library.stop();
  EXPECT_TRUE(library.stopped());
  EXPECT_EQ(library.error(), "Stopped");
}

// A page thread polls the flag and reads the error while the main thread
// stops it; the sanitizer run checks that this is race-free.
TEST(DriverLibraryTest, StopFromAnotherThreadReachesAPollingPrint) {
  HXDriverLibrary library;
  std::thread page([&] {
    while (!library.stopped()) std::this_thread::yield();
    EXPECT_EQ(library.error(), "Stopped");
  });
  library.stop();
  // Joining makes the thread's expectation run before library goes out of scope.
  page.join();
}

}  // namespace
}  // namespace quorlane
