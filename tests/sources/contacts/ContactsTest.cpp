// The contacts source over the vCard fixtures: how people are named, sorted
// and filed under index characters, what a ticked contact prints, and the
// screen's counter, ticks and refusal.

#include <gtest/gtest.h>

#include <chrono>

#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/util/AlertDisplay.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/addressbook/VCardParser.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableSectionIndex.h"
#include "platform/ui/TableView.h"
#include "printing/manager/PrintManager.h"
#include "printing/manager/PrintScreenMaker.h"
#include "screens/controls/TopbarCheckGraphicButton.h"
#include "sources/contacts/ContactsController.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// The vCard fixtures are read from the source tree, so the tests do not depend on the working
// directory.
const std::filesystem::path kFixtures = std::filesystem::path(test::sourceDir()) / "tests/sources/contacts/fixtures";

// Counts the data source's delegate calls; any later wait polls these counters.
class Recorder : public ContactsDataSourceDelegate {
 public:
  void contactsDataSource_Updated() override { ++updated; }
  void contactsDataSource_AccessError() override { ++refused; }
  int updated = 0;
  int refused = 0;
};

// Keeps each alert as "title: message" so that tests can match either part; the third argument is
// not recorded.
struct Alerts : AlertDisplay {
  void showAlert(const std::string& title, const std::string& message, const std::string&) override {
    shown.push_back(title + ": " + message);
  }
  std::vector<std::string> shown;
};

// Reads the fixtures with the given name settings.
std::shared_ptr<ContactsDataSource> readFixtures(const std::string& nameFormat, const std::string& sort,
                                                 const std::filesystem::path& folder = kFixtures) {
  // Both settings are set only for the lifetime of this function, which is why the wait below
  // stays inside it, so the book is read while they are in force.
  test::ScopedEnv format(addressbook::AddressBook::kNameFormatVariable, nameFormat);
  test::ScopedEnv order(addressbook::AddressBook::kSortVariable, sort);
  auto source = std::make_shared<ContactsDataSource>(std::make_shared<addressbook::AddressBook>(folder));
  auto recorder = std::make_shared<Recorder>();
  source->setDelegate(recorder);
  source->start();
  // EXPECT rather than ASSERT, because the function returns a value; either an update or a refusal
  // ends the wait, within 10 seconds.
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return recorder->updated + recorder->refused > 0; }, 10s));
  return source;
}

std::string listing(ContactsDataSource& source) {
  // One line per contact: its index character, a space, then the name as it is shown.
  std::string text;
  for (const auto& contact : source.contacts()) {
    text += std::string(1, char(contact.orderChar)) + " " + contact.compositeName + "\n";
  }
  return text;
}

std::string sectionList(const ContactsDataSource& source) {
  // Each section is written as its index character followed by its first contact's position, for
  // example "A0 #1".
  std::string text;
  for (const auto& section : source.sections()) text += std::string(1, char(section.orderChar)) + std::to_string(section.startIndex) + " ";
  return text;
}

TEST(ContactsDataSourceTest, NamesAndIndexFollowTheNameSettings) {
  auto byFirst = readFixtures("first", "first");
  EXPECT_EQ(listing(*byFirst),
            "A Anna Berg\n"
            "# Berg\n"           // only a last name, sorted by first name
            "B bob lower\n"      // a lower-case key files under its capital
            "# Émile Zola\n"     // an accented initial is no A-Z letter
            "F Fjord Shipping\n" // company only
            "Z zed@example.test\n");  // e-mail only
  // Sections follow the sorted list, so the two '#' contacts, separated by bob, make two '#'
  // sections, at positions 1 and 3.
  EXPECT_EQ(sectionList(*byFirst), "A0 #1 B2 #3 F4 Z5 ");

  auto byLast = readFixtures("last", "last");
  EXPECT_EQ(listing(*byLast),
            "B Berg\n"
            "B Berg Anna\n"
            "F Fjord Shipping\n"
            "L lower bob\n"
            "Z zed@example.test\n"
            "Z Zola Émile\n");
  // Sorted by last name, "Berg" and "Berg Anna" share the B section starting at 0, so F starts at
  // 2.
  EXPECT_EQ(sectionList(*byLast), "B0 F2 L3 Z4 ");
}

TEST(ContactsDataSourceTest, TickedContactPrintsItsCardInOrder) {
  auto source = readFixtures("first", "first");
  // Nothing is printed until a contact is ticked.
  EXPECT_TRUE(source->generateStrings().empty()) << "nothing ticked";
  // Positions 0 and 2 refer to the order sorted by first name shown in the test above.
  source->contacts()[0].selected = true;  // Anna Berg, every field
  source->contacts()[2].selected = true;  // bob lower, a name only
  EXPECT_EQ(source->selectedCount(), 2);
  // Each card is its marked name line, a " " line, its fields in a fixed order, then a closing "
  // "; bob, with only a name, gives the name and two " " lines.
  EXPECT_EQ(source->generateStrings(), (std::vector<std::string>{
                                           "\x01" "Anna Berg",
                                           " ",
                                           "Fjord AB",
                                           "Engineer",
                                           "Dr.",
                                           "Ah-na",
                                           "Maria",
                                           "Bairy",
                                           "PhD",
                                           "Annie",
                                           "Line one\nLine two, with a comma",
                                           "anniversary: 2010-06-12 12:30:00 +0000",
                                           "04/17/1985",
                                           "mobile: +46-70-123",
                                           "work: +46 18 555",
                                           "other: 018-1234",
                                           "home: anna@example.test",
                                           "other: https://anna.example.test",
                                           "home: Storgatan 1, Uppsala, 75320, Sweden",
                                           " ",
                                           "\x01" "bob lower",
                                           " ",
                                           " ",
                                       }));
}

// vCard 2.1 as phones and older mail programs export it: quoted-printable
// values (soft line breaks included) in UTF-8 or a declared character set.
TEST(ContactsDataSourceTest, QuotedPrintableAndDeclaredCharsetsReadAsWritten) {
  // Spans cover a CHARSET and ENCODING pair, a bare QUOTED-PRINTABLE, two declared single-byte
  // sets, and a set that is not recognised.
  test::TempDir dir("contacts-21");
  test::writeFile(dir.path() / "old.vcf",
                  "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                  "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
                  "NOTE;QUOTED-PRINTABLE:Gr=C3=BC=C3=9Fe an die Stra=\r\n=C3=9Fe=0D=0Azweite Zeile\r\n"
                  "ORG;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:B=E4ckerei H=F6rnchen\r\n"
                  "TITLE;CHARSET=windows-1252:Caf\xe9 \x80 owner\r\n"
                  "NICKNAME;CHARSET=no-such-set:plain\r\n"
                  "END:VCARD\r\n");
  auto source = readFixtures("first", "first", dir.path());
  ASSERT_EQ(source->contacts().size(), 1u);
  // N lists the family name first, and the first-name setting turns it around into "Jürgen
  // Müller".
  EXPECT_EQ(source->contacts()[0].compositeName, "Jürgen Müller");
  source->contacts()[0].selected = true;
  // The soft break "=" followed by CR LF joins the two halves of "Straße"; the encoded CR LF stays
  // in the note; the unknown character set leaves "plain" as it was.
  EXPECT_EQ(source->generateStrings(), (std::vector<std::string>{
                                           "\x01" "Jürgen Müller",
                                           " ",
                                           "Bäckerei Hörnchen",
                                           "Café € owner",
                                           "plain",
                                           "Grüße an die Straße\r\nzweite Zeile",
                                           " ",
                                       }));
}

TEST(ContactsDataSourceTest, UnreadableFolderRefusesAccess) {
  test::TempDir dir("contacts");
  test::writeFile(dir.path() / "file", "x");
  // Both a missing path and a path that is a regular file must end in a refusal, with no update
  // sent.
  for (const auto& folder : {dir.path() / "missing", dir.path() / "file"}) {
    auto source = std::make_shared<ContactsDataSource>(std::make_shared<addressbook::AddressBook>(folder));
    auto recorder = std::make_shared<Recorder>();
    source->setDelegate(recorder);
    source->start();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->refused > 0; }, 10s)) << folder;
    EXPECT_EQ(recorder->updated, 0);
  }
  // An empty folder is an empty address book, not a refusal.
  auto empty = readFixtures("first", "first", dir.path());
  EXPECT_TRUE(empty->contacts().empty());
}

TEST(VCardParserTest, DatesInTheirForms) {
  // A parsed date is written as unpadded fields with its offset in minutes, so that each form can
  // be compared as one string.
  struct Case {
    std::string text;
    std::optional<std::string> parsed;  // "y-m-d h:m:s offset"
  } cases[] = {
      {"19850417", "1985-4-17 0:0:0 0"},
      {"1985-04-17", "1985-4-17 0:0:0 0"},
      {"--0417", "0-4-17 0:0:0 0"},
      {"20100612T143000Z", "2010-6-12 14:30:0 0"},
      {"2010-06-12T14:30:00-05:30", "2010-6-12 14:30:0 -330"},
      {"1985-13-01", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto date = addressbook::VCardParser::parseDate(c.text);
    std::optional<std::string> text;
    if (date) {
      text = std::to_string(date->year) + "-" + std::to_string(date->month) + "-" + std::to_string(date->day) + " " +
             std::to_string(date->hour) + ":" + std::to_string(date->minute) + ":" + std::to_string(date->second) +
             " " + std::to_string(date->utcOffsetMinutes);
    }
    // On a mismatch, the input text is printed so that the failing case can be seen.
    EXPECT_EQ(text, c.parsed) << c.text;
  }
}

class ContactsControllerTest : public ::testing::Test {
 protected:
  // Alerts go to this fixture's recorder and are cleared on tear-down, so later tests do not write
  // into a freed recorder.
  void SetUp() override { Utils::setAlertDisplay(alerts); }
  void TearDown() override { Utils::setAlertDisplay({}); }

  std::shared_ptr<ContactsController> open(const std::filesystem::path& folder) {
    // The book loads asynchronously, so callers wait on the main run loop for the contacts before
    // checking anything.
    auto controller = std::make_shared<ContactsController>();
    controller->setAddressBook(std::make_shared<addressbook::AddressBook>(folder));
    driver.setRootViewController(controller);
    return controller;
  }

  ScopedGlobals globals;
  // The name order is fixed to first and first, so the rows match the order in the listing test
  // above.
  test::ScopedEnv format{addressbook::AddressBook::kNameFormatVariable, "first"};
  test::ScopedEnv order{addressbook::AddressBook::kSortVariable, "first"};
  std::shared_ptr<Alerts> alerts = std::make_shared<Alerts>();
  ui::HeadlessDriver driver{ui::DeviceProfile::phone()};
};

TEST_F(ContactsControllerTest, TicksCountAndCheckAll) {
  auto controller = open(kFixtures);
  auto& table = *controller->tableView();
  // Six contacts in six sections of one row each (A # B # F Z), so row 0 of every section covers
  // all six.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return controller->dataSource()->contacts().size() == 6; }, 10s));
  EXPECT_EQ(controller->checkedLabel()->text(), "Selected: 0 / 6");
  EXPECT_EQ(controller->numberOfSectionsInTableView(table), 6);
  EXPECT_EQ(controller->tableView_titleForHeaderInSection(table, 1), "#");
  EXPECT_EQ(controller->tableView_numberOfRowsInSection(table, 0), 1);

  // Ticking every contact one by one checks the check-all button.
  for (int section = 0; section < 6; ++section) controller->tableView_didSelectRowAtIndexPath(table, ui::IndexPath::forRow(0, section));
  EXPECT_TRUE(controller->checkAllBtn()->checked());
  EXPECT_EQ(controller->checkedLabel()->text(), "Selected: 6 / 6");
  // Unticking the '#' contact at section 3 drops the count to 5 of 6 and unchecks check-all.
  controller->tableView_didSelectRowAtIndexPath(table, ui::IndexPath::forRow(0, 3));
  EXPECT_FALSE(controller->checkAllBtn()->checked());
  EXPECT_EQ(controller->checkedLabel()->text(), "Selected: 5 / 6");
  // The button is named as a script names it.
  ASSERT_TRUE(driver.tap("All contacts"));
  EXPECT_EQ(controller->checkedLabel()->text(), "Selected: 6 / 6");
  ASSERT_TRUE(driver.tap("All contacts"));
  EXPECT_EQ(controller->dataSource()->selectedCount(), 0);

  // The index: "#" goes to the first section at or after it, "G" to Z's.
  EXPECT_EQ(controller->sectionIndexTitlesForTableView(table).size(), 27u);
  EXPECT_EQ(controller->tableView_sectionForSectionIndexTitle(table, "#", 26), 0);
  // There is no section from G on except Z, so "G" lands on section 5; an empty title maps to no
  // section.
  EXPECT_EQ(controller->tableView_sectionForSectionIndexTitle(table, "G", 6), 5);
  EXPECT_EQ(controller->tableView_sectionForSectionIndexTitle(table, "", 0), std::nullopt);
  // After the reload the table itself reports six sections and shows the index strip built from
  // these titles.
  table.reloadData();
  EXPECT_EQ(table.numberOfSections(), 6);
  ASSERT_TRUE(table.sectionIndex()) << "the list shows its index strip";
  EXPECT_EQ(table.sectionIndex()->titles().back(), "#");
  EXPECT_TRUE(alerts->shown.empty());
}

// The previews the print manager opens, in the order asked for.
struct RecordedPreviews : PrintScreenMaker, ModalPresenter {
  std::shared_ptr<ui::ViewController> makePreview(const std::shared_ptr<PageProvider>& provider) override {
    providers.push_back(provider);
    return std::make_shared<ui::ViewController>();
  }
  std::shared_ptr<PrintStatus> makeStatus() override { return nullptr; }
  ui::ViewController* topModalController() override { return nullptr; }
  void presentModalController(const std::shared_ptr<ui::ViewController>&) override {}
  void dismissModalController() override {}
  std::vector<std::shared_ptr<PageProvider>> providers;
};

// Print with no contact ticked says so and opens no preview.
TEST_F(ContactsControllerTest, PrintWithNothingTickedSaysSo) {
  auto previews = std::make_shared<RecordedPreviews>();
  // The shared maker, the presenter and a fresh print manager are installed before the controller
  // opens, so that Print reaches them.
  PrintScreenMaker::setShared(previews);
  ModalPresenter::setShared(previews);
  globals.get().printManager = std::make_shared<PrintManager>();
  auto controller = open(kFixtures);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return controller->dataSource()->contacts().size() == 6; }, 10s));
  ASSERT_TRUE(driver.tap(localized("button.print")));
  driver.runUntilIdle();
  // Printing with nothing ticked gives exactly one alert and asks for no preview.
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_NE(alerts->shown[0].find("No contact is ticked"), std::string::npos) << alerts->shown[0];
  EXPECT_TRUE(previews->providers.empty());

  ASSERT_TRUE(driver.tap("All contacts"));
  ASSERT_TRUE(driver.tap(localized("button.print")));
  driver.runUntilIdle();
  // After ticking all, the alert count stays at one and exactly one preview provider is recorded.
  EXPECT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(previews->providers.size(), 1u) << "ticked contacts go to the preview";
  // The shared maker and presenter are reset so that later tests do not print into this recorder.
  PrintScreenMaker::setShared(nullptr);
  ModalPresenter::setShared({});
}

TEST_F(ContactsControllerTest, RefusedAccessAlertsAndDisablesCheckAll) {
  test::TempDir dir("contacts");
  auto controller = open(dir.path() / "missing");
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !alerts->shown.empty(); }, 10s));
  // The part of the alert before the first colon is its title.
  EXPECT_EQ(alerts->shown[0].substr(0, alerts->shown[0].find(':')), "No Access to Contacts");
  EXPECT_NE(alerts->shown[0].find("Quorlane cannot read your contacts"), std::string::npos);
  // With access refused, check-all is disabled and the index maps no title to a section.
  EXPECT_FALSE(controller->checkAllBtn()->isEnabled());
  EXPECT_EQ(controller->tableView_sectionForSectionIndexTitle(*controller->tableView(), "Z", 25), std::nullopt);
}

}  // namespace
}  // namespace quorlane
