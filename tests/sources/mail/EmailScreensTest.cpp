// The account set-up screen and the message screen's text work, without a
// server.

#include <gtest/gtest.h>

#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "integration/support/LoopbackServer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "screens/cells/SettingsCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/printers/PrinterScreensFixture.h"
#include "sources/mail/EmailMessageController.h"
#include "sources/mail/EmailSetupController.h"
#include "sources/mail/Imap.h"

namespace quorlane {
namespace {

// Fixture for the account set-up screen. It builds fresh Settings with the email hint marked as
// shown, creates a new Imap client in the globals, and sends alerts to a recorder. It then pushes
// the setup controller onto a navigation controller shown as root.
class EmailSetupTest : public ScreenFixture {
 protected:
  // The default member initializers, including `setup`, run before this body, so the controller
  // exists before the settings and Imap globals are replaced; only the push happens after them.
  EmailSetupTest() {
    globals.get().settings = std::make_shared<Settings>();
    globals.get().settings->setDisplayedEmailHint(true);
    globals.get().imap = Imap::create();
    Utils::setAlertDisplay(alerts);
    navigation = std::make_shared<CustomNavigationController>(std::make_shared<CustomViewController>());
    showAsRoot(navigation);
    // The push is animated, so advancing the driver by one second lets it finish before a test
    // looks at the screen.
    navigation->pushViewController(setup, true);
    driver.advance(1);
  }
  // Clears the alert display so later tests do not report into this fixture's recorder.
  ~EmailSetupTest() override { Utils::setAlertDisplay({}); }
  // Acts like a keystroke edit: it sets the text, then sends EditingChanged by hand, so whatever
  // is attached to that event sees the change the same way typing would.
  void typeInto(const std::shared_ptr<SettingsCell>& cell, const std::string& text) {
    cell->textField()->setText(text);
    cell->textField()->sendActionsForControlEvents(ui::controlevent::EditingChanged);
  }
  std::string text(const std::shared_ptr<SettingsCell>& cell) { return cell->textField()->text(); }

  std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
  std::shared_ptr<CustomNavigationController> navigation;
  // Created with the fixture, before the constructor body has installed the settings and Imap
  // client.
  std::shared_ptr<EmailSetupController> setup = std::make_shared<EmailSetupController>();
};

TEST_F(EmailSetupTest, AddressFillsTheServerSettings) {
  struct Case {
    std::string email, user, host, port;
    int security;
    bool found;
  } cases[] = {
      {"x@FastMail.com", "x@FastMail.com", "imap.fastmail.com", "993", 1, true},
      {"bob@web.de", "bob", "imap.web.de", "993", 1, true},
      {"bob@nowhere.test", "bob", "nowhere.test", "143", 0, false},
  };
  // All rows run in turn on the same screen, so each row also checks that the previous row's
  // derived values were replaced.
  for (const auto& c : cases) {
    typeInto(setup->cellEmail(), c.email);
    setup->translateSimpleToAdvanced();
    EXPECT_EQ(text(setup->cellUsername()), c.user) << c.email;
    EXPECT_EQ(text(setup->cellHost()), c.host) << c.email;
    EXPECT_EQ(text(setup->cellPort()), c.port) << c.email;
    EXPECT_EQ(setup->selectedSecurity(), c.security) << c.email;
    EXPECT_EQ(setup->foundAutoConfig(), c.found) << c.email;
  }
}

// On the phone the keyboard makes room below the rows; typing still lands.
TEST_F(EmailSetupTest, TypingLandsInTheTappedField) {
  // Going through the driver's tap checks that the field can be reached on screen; typing then
  // lands in whichever field took the tap.
  ASSERT_TRUE(driver.tap(setup->cellEmail()->textField().get()));
  driver.type("bob@web.de");
  ASSERT_TRUE(driver.tap(setup->cellPassword()->textField().get()));
  driver.type("pw");
  EXPECT_EQ(text(setup->cellEmail()), "bob@web.de");
  EXPECT_EQ(text(setup->cellPassword()), "pw");
  EXPECT_TRUE(setup->verifyEnabled());
  // With the keyboard up, the table's bottom inset is 216, which leaves the rows room to scroll
  // above the keyboard.
  EXPECT_EQ(setup->tableView()->contentInset().bottom, 216);
}

TEST_F(EmailSetupTest, VerifyNeedsAWholeAddressOrServerSettings) {
  // A missing domain and a missing local part both keep Verify off; "bob@x" turns it on. No
  // password has been typed, so the address alone decides.
  for (auto [email, enabled] : {std::pair<const char*, bool>{"bob@", false}, {"@x", false}, {"bob@x", true}}) {
    typeInto(setup->cellEmail(), email);
    EXPECT_EQ(setup->verifyEnabled(), enabled) << email;
  }
  ASSERT_TRUE(driver.tap("Show advanced settings"));
  EXPECT_TRUE(setup->manualSetup());
  // Advanced mode shows six rows in the first section.
  EXPECT_EQ(setup->tableView()->numberOfRowsInSection(0), 6);
  // With the address still whole, an empty host turns Verify off, so in manual setup the host is
  // required.
  typeInto(setup->cellHost(), "");
  EXPECT_FALSE(setup->verifyEnabled());
  // Hiding after an edit asks first.
  ASSERT_TRUE(driver.tap("Hide advanced settings"));
  // Because the host was edited, Hide first asks, so manual setup is still on right after the tap.
  EXPECT_TRUE(setup->manualSetup());
}

TEST_F(EmailSetupTest, FailedVerificationLeavesNoAccount) {
  typeInto(setup->cellEmail(), "bob@nowhere.test");
  typeInto(setup->cellPassword(), "secret");
  setup->showAdvancedOptions();
  typeInto(setup->cellHost(), "127.0.0.1");
  // Points the account at the loopback address on a closed port, so the connection is refused.
  typeInto(setup->cellPort(), std::to_string(test::LoopbackServer::closedPort()));
  setup->verify();
  // Verification runs on in the background: `verifying` is already true when `verify` returns.
  EXPECT_TRUE(setup->verifying());
  // Nothing is stored before the server has accepted the account.
  auto& settings = *globals.get().settings;
  EXPECT_FALSE(settings.imapPassword());
  // Polls at most 100 steps of 0.1 s, which is ten seconds of driver time, and stops as soon as
  // verification ends.
  for (int i = 0; i < 100 && setup->verifying(); ++i) driver.advance(0.1);
  EXPECT_FALSE(setup->verifying());
  // Exactly one alert is shown, and it names the refusal.
  ASSERT_EQ(alerts->messages.size(), 1u);
  EXPECT_NE(alerts->messages[0].find("refused"), std::string::npos) << alerts->messages[0];
  EXPECT_FALSE(settings.imapHost());
  EXPECT_FALSE(settings.imapPassword());
  EXPECT_FALSE(globals.get().imap->canLogin());
}

// The extension an attachment is saved with, and whether it then opens in
// a preview; pages and texts, whatever their names, show in the mail's view.
TEST(EmailMessageTextTest, AttachmentExtensionsAndWhereTheyOpen) {
  // Builds the list a body-structure part arrives as: type, subtype, a parameter list (holding the
  // name pair only when a name is given), default objects in the id, description and encoding
  // places, then a numeric size.
  auto partOf = [](const std::string& type, const std::string& subtype, std::optional<std::string> name) {
    ImapFetchObject params;
    params.type = ImapFetchObject::Type::List;
    auto str = [](std::string value) {
      ImapFetchObject o;
      o.type = ImapFetchObject::Type::String;
      o.stringValue = std::move(value);
      return o;
    };
    if (name) params.objects = {str("name"), str(*name)};
    ImapFetchObject size;
    size.type = ImapFetchObject::Type::Number;
    ImapFetchObject list;
    list.type = ImapFetchObject::Type::List;
    list.objects = {str(type), str(subtype), params, {}, {}, {}, size};
    ImapBodypart part;
    // If `read` failed, the checks below would be testing an empty part.
    EXPECT_TRUE(part.read(list));
    return part;
  };
  std::string wordType = "vnd.openxmlformats-officedocument.wordprocessingml.document";
  // A name's extension is kept with its case ("PDF"). The Word type gives "docx" despite the .bin
  // name. In "../x.t/xt" the dot before the slash is not taken as an extension, so text/plain
  // gives "txt". With no name, the subtype gives "jpeg".
  EXPECT_EQ(EmailMessageController::extensionForPart(partOf("application", "pdf", "report.PDF")), "PDF");
  EXPECT_EQ(EmailMessageController::extensionForPart(partOf("audio", "mpeg", "song.mp3")), "mp3");
  EXPECT_EQ(EmailMessageController::extensionForPart(partOf("text", "plain", "../x.t/xt")), "txt");
  EXPECT_EQ(EmailMessageController::extensionForPart(partOf("application", wordType, "letter.bin")), "docx");
  EXPECT_EQ(EmailMessageController::extensionForPart(partOf("image", "jpeg", std::nullopt)), "jpeg");
  EXPECT_EQ(EmailMessageController::extensionForPart(partOf("text", "plain", std::nullopt)), "txt");

  // PDFs, Word documents and images open in a preview. HTML and plain text never do, whatever
  // their names end with.
  EXPECT_TRUE(EmailMessageController::opensInPreview(partOf("application", "pdf", "report.PDF")));
  EXPECT_TRUE(EmailMessageController::opensInPreview(partOf("application", wordType, "letter.bin")));
  EXPECT_TRUE(EmailMessageController::opensInPreview(partOf("image", "jpeg", std::nullopt)));
  EXPECT_FALSE(EmailMessageController::opensInPreview(partOf("text", "html", std::nullopt)));
  EXPECT_FALSE(EmailMessageController::opensInPreview(partOf("text", "html", "invoice.htm")));
  EXPECT_FALSE(EmailMessageController::opensInPreview(partOf("text", "plain", "notes.html")));
  EXPECT_FALSE(EmailMessageController::opensInPreview(partOf("text", "plain", "notes.txt")));
}

TEST(EmailMessageTextTest, HeaderBlockIsEscapedAndPlacedAfterTheRightTag) {
  ImapMessage message;
  // The subject holds a script tag, and the From line has angle brackets in its display name and a
  // stray quote inside its address.
  message.readHeaders("Subject: <script>x</script>\r\nFrom: \"A <b>\" <a@x.org\">\r\n");
  auto bare = EmailMessageController::processHtml("just text", message);
  // Without html and body tags the block leads and the page style follows it.
  EXPECT_TRUE(bare.starts_with("<div"));
  EXPECT_NE(bare.find("<hr><br><meta name=\"viewport\""), std::string::npos);
  EXPECT_NE(bare.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(bare.find("<script>"), std::string::npos);
  // The display name is bold and escaped, and the address becomes a mailto link whose stray quote
  // is written as &quot;.
  EXPECT_NE(bare.find("<b>A &lt;b&gt;</b> &lt;<a href=\"mailto:a@x.org&quot;\">"), std::string::npos);
  EXPECT_TRUE(bare.ends_with("</style>just text"));

  // With only an html tag, the block goes straight after the opening tag, and the tag's case and
  // attributes are kept.
  auto htmlOnly = EmailMessageController::processHtml("<HTML lang=en><p>hi</p></HTML>", message);
  EXPECT_TRUE(htmlOnly.starts_with("<HTML lang=en><div"));
  auto full = EmailMessageController::processHtml("<html><head><title>t</title></head><body class=a>b</body></html>",
                                                  message);
  // With head and body present, the viewport meta and style go after <head> and the header block
  // after the body tag, whose attributes are kept.
  EXPECT_NE(full.find("<head><meta name=\"viewport\""), std::string::npos);
  EXPECT_NE(full.find("<body class=a><div"), std::string::npos);
  // Plain text has <, > and & escaped, each CRLF turned into <br>, and is wrapped in an html body
  // that breaks long words.
  EXPECT_EQ(EmailMessageController::processTextForHtml("a<b>&c\r\nd"),
            "<html><body style=\"word-wrap:break-word\">a&lt;b&gt;&amp;c<br>d</body></html>");
}

}  // namespace
}  // namespace quorlane
