// The lists of online printers: the online service's hub with its search,
// the business list and the cloud print list, against the fake services,
// and the printer menus that reach them.

#include <gtest/gtest.h>

#include <chrono>

#include "OnlineScreensFixture.h"
#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "printing/model/HXGooglePrinter.h"
#include "printing/model/HXPaper.h"
#include "screens/about/AboutController.h"
#include "screens/about/InfoScreens.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/controls/AlphaButton.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/online/GooglePrintersController.h"
#include "screens/online/HXFoundPrintersController.h"
#include "screens/online/HXInetPrintersController.h"
#include "screens/online/HXLoginController.h"
#include "screens/online/HXPrinterSearchController.h"
#include "screens/online/QFbInetPrintersController.h"
#include "screens/printers/HXPrintersController.h"
#include "screens/printers/SetupPrinterController.h"
#include "screens/views/CustomShapedTextField.h"
#include "support/FakeCloudPrintService.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

// Registers the web engine environment with gtest at static initialisation; the variable exists
// only to make that call run.
const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

using test::FakeOnlineService;
using OnlinePrinters = OnlineScreensFixture;

// Reads section 0 through the table's own data source. A row without a cell reads "?", so a
// missing row still shows in a comparison.
std::vector<std::string> rowTexts(ui::TableView& table) {
  std::vector<std::string> texts;
  for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
    auto cell = table.cellForRowAtIndexPath({0, row});
    texts.push_back(cell ? cell->textLabel()->text() : "?");
  }
  return texts;
}

TEST_F(OnlinePrinters, PrinterMenusReachTheServerPrinters) {
  // The third destination group holds the server printers. Its first row builds the Google list
  // and its second the business list.
  auto hub = SetupPrinterController::destinations();
  ASSERT_EQ(hub.size(), 3u);
  EXPECT_EQ(hub[2].title, "printers.server-printers");
  ASSERT_EQ(hub[2].rows.size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<GooglePrintersController>(hub[2].rows[0].make()));
  EXPECT_EQ(hub[2].rows[1].text, "printers.business-printers");
  EXPECT_TRUE(std::dynamic_pointer_cast<HXInetPrintersController>(hub[2].rows[1].make()));

  auto menu = push(std::make_shared<HXPrintersController>());
  auto& table = *menu->tableView();
  ASSERT_EQ(table.numberOfSections(), 3);
  // In the printers menu, the first row of the third section opens the online hub.
  ASSERT_TRUE(driver.tap(table, {2, 0}));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<HXInetPrintersController>(top()));
}

TEST_F(OnlinePrinters, HubFollowsTheSessionAndListsOnlyServicePrinters) {
  // A local IPP printer, which the hub must never list.
  add("10.0.0.5", "_ipp._tcp.");
  auto hub = push(std::make_shared<HXInetPrintersController>());
  auto& table = *hub->tableView();
  EXPECT_EQ(rowTexts(table), (std::vector<std::string>{"Log in", "New account", "Recover password"}));
  // Logged out, the hub shows only account rows and no Edit button.
  EXPECT_FALSE(driver.isOnScreen(hub->editButton().get()));

  // Logged in without favourites: the Edit button shows, dimmed and inert.
  settings().setServerToken(std::string(FakeOnlineService::kToken));
  auto person = std::make_shared<HXPerson>();
  profile->loginWithPerson(person);
  EXPECT_EQ(rowTexts(table), (std::vector<std::string>{"Find more printers", "Account details", "Log out"}));
  // An alpha of 0.6 is the dimmed state; it comes with taps switched off.
  EXPECT_EQ(hub->editButton()->alpha(), 0.6);
  EXPECT_FALSE(hub->editButton()->isUserInteractionEnabled());

  // Only the inet-type printer is a service printer. The second local one is added to prove the
  // hub filters by type. After the status change the hub lists 1 printer plus its 3 account rows,
  // giving 4.
  auto favourite = add("fav", "service", HXPrinter::kTypeInet);
  add("10.0.0.6", "_printer._tcp.");
  hub->userProfile_StatusChanged();
  EXPECT_EQ(hub->printers(), std::vector<std::shared_ptr<HXPrinter>>{favourite});
  EXPECT_EQ(table.numberOfRowsInSection(0), 4);
  EXPECT_EQ(hub->editButton()->alpha(), 1);

  // Picking it selects it and marks its row.
  ASSERT_TRUE(driver.tap(table, {0, 0}));
  EXPECT_EQ(list().selectedPrinter(), favourite);
  // Tapping a printer row selects it globally and puts a checkmark on that row.
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);

  // Logging out asks first; cancelling changes nothing.
  ASSERT_TRUE(driver.tap("Log out"));
  // Cancel on the log-out alert keeps the session; only OK ends it.
  ASSERT_TRUE(driver.answerAlert("Cancel"));
  EXPECT_TRUE(profile->person());
  ASSERT_TRUE(driver.tap("Log out"));
  ASSERT_TRUE(driver.answerAlert("OK"));
  settle();
  EXPECT_FALSE(profile->person());
  EXPECT_EQ(rowTexts(table), (std::vector<std::string>{"Log in", "New account", "Recover password"}));
  // Logging out also drops every inet printer from the shared printer list.
  EXPECT_TRUE(std::none_of(list().printers().begin(), list().printers().end(),
                           [](auto& p) { return p->type() == HXPrinter::kTypeInet; }));
}

TEST_F(OnlinePrinters, EditModeShowsOnlyPrintersAndADislikeRemovesAtOnce) {
  auto favourite = logInLocally();
  // logInLocally returns the one favourite, which is selected so that deleting it has a selection
  // to clear.
  list().setSelectedPrinter(favourite);
  auto hub = push(std::make_shared<HXInetPrintersController>());
  auto& table = *hub->tableView();
  ASSERT_TRUE(driver.tap(hub->editButton().get()));
  settle();
  // In edit mode the account rows are hidden, leaving the single printer row, deletable and
  // without a checkmark.
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(hub->tableView_editingStyleForRowAtIndexPath(table, {0, 0}), ui::TableViewCellEditingStyle::Delete);
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->accessoryType(), ui::TableViewCellAccessoryType::None);

  // The delete removes the printer from the hub and the shared list before the service answers.
  // The activity indicator stays on until the answer.
  hub->tableView_commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, {0, 0});
  EXPECT_TRUE(hub->printers().empty());
  EXPECT_TRUE(std::find(list().printers().begin(), list().printers().end(), favourite) == list().printers().end());
  EXPECT_TRUE(networkActivity());
  ASSERT_TRUE(waitFor([&] { return !networkActivity(); }));
  auto sent = service().lastData("ChangePrinters");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->getAttribute("action"), "dislike");
  // Deleting the selected favourite leaves nothing selected.
  EXPECT_FALSE(list().selectedPrinter());  // the answer selects nothing

  ASSERT_TRUE(driver.tap(hub->editButton().get()));
  settle();
  EXPECT_EQ(rowTexts(table), (std::vector<std::string>{"Find more printers", "Account details", "Log out"}));
  // Nothing is left to edit: Edit is dimmed and takes no tap.
  EXPECT_EQ(hub->editButton()->alpha(), 0.6);
  EXPECT_FALSE(hub->editButton()->isUserInteractionEnabled());
  // Calling the handler directly still does not start editing when there is nothing to edit.
  hub->editButton_Touched();
  settle();
  EXPECT_FALSE(table.isEditing());
  EXPECT_EQ(rowTexts(table), (std::vector<std::string>{"Find more printers", "Account details", "Log out"}));
}

TEST_F(OnlinePrinters, ADislikeTheServiceRefusesIsToldAndTheRowStaysGone) {
  logInLocally();
  auto hub = push(std::make_shared<HXInetPrintersController>());
  // The service refuses the dislike. Its text is shown as the alert, one request was sent, and the
  // row is not put back.
  service().refuse("ChangePrinters", "Printer is locked");
  ASSERT_TRUE(driver.tap(hub->editButton().get()));
  settle();
  ASSERT_TRUE(driver.tap("Delete"));
  ASSERT_TRUE(waitFor([&] { return !alerts->messages.empty(); }));
  EXPECT_EQ(alerts->messages, std::vector<std::string>{"Printer is locked"});
  EXPECT_FALSE(networkActivity());
  EXPECT_TRUE(hub->printers().empty());
  EXPECT_EQ(service().actions(), std::vector<std::string>{"ChangePrinters"});
}

TEST_F(OnlinePrinters, SearchSendsTheSwitchAndDropsLateAnswers) {
  logInLocally();
  auto search = push(std::make_shared<HXPrinterSearchController>());
  // Return with no keyword sends nothing and keeps focus in the keyword field.
  driver.pressReturn();
  EXPECT_TRUE(service().actions().empty());
  EXPECT_TRUE(search->txtKeyword()->isFirstResponder());

  // The switch's state goes out as the online attribute of SearchPrinters, and the keyword as its
  // child text.
  ASSERT_TRUE(driver.tap(search->swOnline().get()));
  EXPECT_TRUE(search->swOnline()->isOn());
  search->find("library");
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<HXFoundPrintersController>(top()) != nullptr; }));
  EXPECT_FALSE(networkActivity());
  auto sent = service().lastData("SearchPrinters");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->childText("keyword"), "library");
  EXPECT_EQ(sent->getAttribute("online"), "true");

  // An answer that comes once the user has left pushes nothing.
  navigation->popToRootViewControllerAnimated(false);
  settle();
  auto root = top();
  // An answer fed in after popping to the root must not push a results screen over it.
  search->inetProvider_SearchPrintersFinished({});
  settle();
  EXPECT_EQ(top(), root);
}

TEST_F(OnlinePrinters, ALikedSearchResultBecomesTheSelectedFavourite) {
  logInLocally();
  auto hub = push(std::make_shared<HXInetPrintersController>());
  ASSERT_TRUE(driver.tap("Find more printers"));
  settle();
  auto search = std::dynamic_pointer_cast<HXPrinterSearchController>(top());
  ASSERT_TRUE(search);
  // Typing lands in the search screen's focused keyword field. The fake returns two printers for
  // "lobby".
  driver.type("lobby");
  driver.pressReturn();
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<HXFoundPrintersController>(top()) != nullptr; }));
  auto found = std::dynamic_pointer_cast<HXFoundPrintersController>(top());
  ASSERT_EQ(found->printers().size(), 2u);
  // Picking a result pops back to the hub and sends a like. The hub then lists the liked printer
  // next to the existing favourite, and selects it.
  ASSERT_TRUE(driver.tap("Lobby Printer"));
  settle();
  EXPECT_EQ(top(), hub);
  ASSERT_TRUE(waitFor([&] { return hub->printers().size() == 2; }));
  auto liked = list().selectedPrinter();
  ASSERT_TRUE(liked);
  EXPECT_EQ(liked->publicId(), "pub-2");
  EXPECT_EQ(service().lastData("ChangePrinters")->getAttribute("action"), "like");
  EXPECT_TRUE(driver.find("Liked Printer"));
}

TEST_F(OnlinePrinters, EmptySearchResultSaysSo) {
  // A results screen with no printers shows its empty label instead of rows.
  auto found = std::make_shared<HXFoundPrintersController>();
  push(found);
  EXPECT_EQ(found->tableView()->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(found->emptyLabel());
  EXPECT_TRUE(driver.isOnScreen(found->emptyLabel().get()));
}

TEST_F(OnlinePrinters, BusinessListNamesThePersonAndLogsOutOnConfirmation) {
  auto business = push(std::make_shared<QFbInetPrintersController>());
  // Logged out, the button offers the business login and the list has no rows.
  EXPECT_EQ(business->btnLogin()->title(), "Log in to Quillfern");
  EXPECT_EQ(business->tableView()->numberOfRowsInSection(0), 0);

  auto favourite = logInLocally("");
  // The test rebuilds and reloads the list itself after the local login, before reading its rows.
  business->rebuildPrinters();
  business->tableView()->reloadData();
  driver.runUntilIdle();
  EXPECT_EQ(business->btnLogin()->title(), "Quillfern User");
  ASSERT_TRUE(driver.tap(*business->tableView(), {0, 0}));
  EXPECT_EQ(list().selectedPrinter(), favourite);

  // Cancel runs first and changes nothing; the following OK logs out, which resets the title and
  // empties the list.
  for (const char* answer : {"Cancel", "OK"}) {
    ASSERT_TRUE(driver.tap(business->btnLogin().get()));
    ASSERT_TRUE(driver.answerAlert(answer));
    settle();
  }
  EXPECT_FALSE(profile->person());
  EXPECT_EQ(business->btnLogin()->title(), "Log in to Quillfern");
  EXPECT_EQ(business->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(OnlinePrinters, BusinessLoginIsPresentedAndClosedByTheList) {
  auto business = push(std::make_shared<QFbInetPrintersController>());
  // The login button presents a modal. A modal with no presenting controller counts as closed.
  ASSERT_TRUE(driver.tap(business->btnLogin().get()));
  settle();
  auto* modal = presenter->topModalController();
  ASSERT_NE(modal, nullptr);
  ASSERT_TRUE(modal->presentingViewController());
  // The access code typed into the modal's focused field, then Return, logs in; the list then
  // shows the person and one printer.
  driver.type(FakeOnlineService::kAccessCode);
  driver.pressReturn();
  ASSERT_TRUE(waitFor([&] { return !presenter->topModalController()->presentingViewController(); }));
  EXPECT_TRUE(profile->person());
  EXPECT_EQ(business->btnLogin()->title(), "Anna Example");
  EXPECT_EQ(business->inetPrinters().size(), 1u);
}

// The login's answer comes after the user closed the login and opened
// About: About stays, and the list shows the new session.
TEST_F(OnlinePrinters, BusinessLoginAnsweredAfterTheUserLeftClosesNothingOpenedSince) {
  auto business = push(std::make_shared<QFbInetPrintersController>());
  ASSERT_TRUE(driver.tap(business->btnLogin().get()));
  settle();
  auto* modal = dynamic_cast<ModalViewController*>(presenter->topModalController());
  ASSERT_NE(modal, nullptr);
  auto loginNavigation = std::dynamic_pointer_cast<CustomNavigationController>(modal->contentController());
  ASSERT_TRUE(loginNavigation);
  // The Login answer is held until the user has backed out of the login modal and opened About as
  // a new modal.
  service().holdNext("Login");
  driver.type(FakeOnlineService::kAccessCode);
  driver.pressReturn();
  ASSERT_TRUE(waitFor([&] { return service().actions().size() == 1; }));
  loginNavigation->backButton_Touched();
  settle();
  ASSERT_FALSE(presenter->topModalController()->presentingViewController());
  InfoScreens::present(std::make_shared<AboutController>());
  settle();
  ASSERT_TRUE(presenter->topModalController()->presentingViewController());
  service().release();
  ASSERT_TRUE(waitFor([&] { return profile->person() != nullptr; }));
  // The late answer updates the list's button but does not dismiss the About modal.
  EXPECT_TRUE(presenter->topModalController()->presentingViewController()) << "About stays";
  EXPECT_EQ(business->btnLogin()->title(), "Anna Example");
}

// Widths and heights come in micrometres and are kept in tenths of a millimetre by dividing by
// 100. 215900 gives 2159, and 210099 gives 2100.
TEST(GooglePrinterRecordTest, PapersComeInTenthsOfAMillimetreWithTheDefault) {
  HXGooglePrinter google;
  google.setPrinterId(std::string("gp-9"));
  google.setName(std::string("Office"));
  google.setPrinterDescription(std::string("2nd floor"));
  // Builds one media-size entry; is_default is left out when no value is given.
  auto option = [](const char* name, int64_t width, int64_t height, std::optional<bool> isDefault) {
    ValueDict dict{{"name", Value(std::string(name))},
                   {"custom_display_name", Value(std::string(name) + " paper")},
                   {"width_microns", Value(width)},
                   {"height_microns", Value(height)}};
    if (isDefault) dict["is_default"] = Value(*isDefault);
    return Value(dict);
  };
  google.setMediaSize({option("NA_LETTER", 215900, 279400, std::nullopt), option("ISO_A4", 210099, 297000, true)});
  auto printer = GooglePrintersController::printerRecord(google);
  EXPECT_EQ(printer->type(), HXPrinter::kTypeGoogle);
  EXPECT_EQ(printer->publicId(), "gp-9");
  EXPECT_EQ(printer->title(), "Office");
  EXPECT_TRUE(printer->online());
  ASSERT_EQ(printer->papers().size(), 2u);
  EXPECT_EQ(printer->papers()[0]->width(), 2159);
  EXPECT_EQ(printer->papers()[0]->height(), 2794);
  EXPECT_EQ(printer->papers()[1]->width(), 2100);  // the remainder below 100 micrometres is dropped
  // The entry marked is_default names the default paper. With only a false flag, no default is
  // set.
  EXPECT_EQ(printer->defaultPaperId(), "ISO_A4");

  google.setMediaSize({option("NA_LETTER", 215900, 279400, false)});
  EXPECT_EQ(GooglePrintersController::printerRecord(google)->defaultPaperId(), std::nullopt);
}

// Built on first use and shared by every test in the file; the object is never destroyed.
test::TestCertificates& certificates() {
  static auto* made = new test::TestCertificates();
  return *made;
}

// The cloud print fake is built once on the shared certificates and kept for the rest of the run.
test::FakeCloudPrintService& cloud() {
  static auto* service = new test::FakeCloudPrintService(certificates());
  return *service;
}

TEST_F(OnlinePrinters, CloudPrintersAfterSignInAndAPickedOneIsSelected) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  ASSERT_TRUE(certificates().valid()) << certificates().error();
  // These variables point token exchange, CA trust and the sign-in page at the fake cloud service.
  // Signing out first makes the screen start from its sign-in state.
  test::ScopedEnv tokenUrl(kits::GoogleSignIn::kTokenUrlVariable, cloud().tokenUrl());
  test::ScopedEnv caFile(kits::GoogleSignIn::kCaFileVariable, certificates().caFile().string());
  test::ScopedEnv authUrl(kits::GoogleSignIn::kAuthUrlVariable, cloud().signInPage().url("/o/oauth2/v2/auth"));
  auto& signIn = kits::GoogleSignIn::sharedInstance();
  signIn.signOut();
  // The application records opened URLs, which lets the test check that the sign-in tap opens
  // none; it is switched back at the end.
  ui::Application::shared().setRecordsURLsOnly(true);
  auto screen = push(std::make_shared<GooglePrintersController>(
      std::make_shared<GoogleCloudPrinterProvider>(cloud().url(), certificates().caFile())));
  // Signed out, only the sign-in button is visible and the account bar is hidden.
  ASSERT_TRUE(waitFor([&] { return screen->signInButton()->alpha() == 1; }));
  EXPECT_EQ(screen->btnLogin()->alpha(), 0);

  // The button shows the sign-in page in the program's own web view, never
  // the desktop's browser; the page's 302 to the program's address signs in.
  cloud().signInPage().setWay(test::FakeSignInPage::Way::Http302);
  const size_t opened = ui::Application::shared().openedURLs().size();
  ASSERT_TRUE(driver.tap(screen->signInButton().get()));
  EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
  // Up to 60 seconds are allowed for the page, the redirect and the printer fetch to finish with
  // two printers.
  ASSERT_TRUE(driver.waitFor([&] { return screen->printers().size() == 2; }, 60));
  settle();
  ASSERT_FALSE(cloud().signInPage().authorizations().empty());
  // The last authorization the page saw asked for exactly the screen's scope.
  EXPECT_EQ(kits::urlParameter(cloud().signInPage().authorizations().back().target, "scope"),
            GooglePrintersController::kScope);
  EXPECT_EQ(navigation->presentedViewController(), nullptr) << "the sign-in page closed";
  EXPECT_TRUE(driver.find("Home Inkjet"));
  EXPECT_EQ(screen->btnLogin()->alpha(), 1);
  // The account bar names the signed-in user, not the service's account address.
  EXPECT_EQ(screen->btnLogin()->title(), std::string("Logged in as ") + test::FakeCloudPrintService::kGivenName);
  EXPECT_EQ(settings().googleRefreshToken(), std::nullopt) << "the refresh token stays out of the settings file";

  // Picking the first printer makes the shared list select a Google printer with id gp-1 and its
  // two papers.
  ASSERT_TRUE(driver.tap(*screen->tableView(), {0, 0}));
  ASSERT_TRUE(waitFor([&] { return list().selectedPrinter() != nullptr; }));
  EXPECT_EQ(list().selectedPrinter()->type(), HXPrinter::kTypeGoogle);
  EXPECT_EQ(list().selectedPrinter()->publicId(), "gp-1");
  EXPECT_EQ(list().selectedPrinter()->papers().size(), 2u);

  // Signing out empties the list at once.
  ASSERT_TRUE(driver.tap(screen->btnLogin().get()));
  settle();
  EXPECT_TRUE(screen->printers().empty());
  EXPECT_EQ(screen->signInButton()->alpha(), 1);
  ui::Application::shared().setRecordsURLsOnly(false);
}

}  // namespace
}  // namespace quorlane
