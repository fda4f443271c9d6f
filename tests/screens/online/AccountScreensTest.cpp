// The login, printing-domain and account screens against the fake online
// service: what they send, what they store and where they go afterwards.

#include <gtest/gtest.h>

#include "OnlineScreensFixture.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "screens/controls/AlphaButton.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/DomainButton.h"
#include "screens/online/HXLoginController.h"
#include "screens/online/HXNewUserController.h"
#include "screens/online/HXPasswordRecoveryViewController.h"
#include "screens/online/HXServerController.h"
#include "screens/online/HXUserDetailsController.h"
#include "screens/online/OnlineForm.h"
#include "screens/online/QFbLoginController.h"
#include "screens/views/CustomShapedTextField.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using test::FakeOnlineService;
using AccountScreens = OnlineScreensFixture;

// Each row pairs a text with whether OnlineForm::isPrintingDomain must accept it: a bare host, an
// IPv4 address with a port, and a single-label name pass. Empty text, a space, a path, a user
// part, a trailing colon, ports 99999 and 0, a scheme and a port with no host all fail.
TEST(PrintingDomainTest, AcceptsOnlyAHostWithAnOptionalPort) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"print.example.com", true}, {"127.0.0.1:8080", true}, {"localhost", true},  {"", false},
      {"print example.com", false}, {"host/path", false},     {"user@host", false}, {"host:", false},
      {"host:99999", false},        {"host:0", false},         {"http://host", false}, {":80", false},
  };
  // Streaming the text makes a failure name the row that broke.
  for (const auto& c : cases) EXPECT_EQ(OnlineForm::isPrintingDomain(c.text), c.valid) << c.text;
}

// Every case starts from the service's address as the stored domain. It pushes a fresh domain
// screen, types a host, taps the action button and answers the confirmation alert with the case's
// button.
TEST_F(AccountScreens, ConfirmedHostIsStoredOnlyWhenItIsAHost) {
  const std::string old = service().address();
  // A malformed host with Save keeps the old domain and the screen. Cancel closes without storing.
  // A well-formed host with a port is stored as typed and closes the screen.
  struct Case {
    std::string typed;
    const char* button;
    std::string stored;
    bool closes;
  } cases[] = {
      {"bad host/x", "Save", old, false},
      {"print.example.com", "Cancel", old, true},
      {"print.example.com:8443", "Save", "print.example.com:8443", true},
  };
  for (const auto& c : cases) {
    // Resetting the stored domain and the message list here keeps one case's save or alert from
    // leaking into the next.
    settings().setQfbServer(old);
    alerts->messages.clear();
    auto server = push(std::make_shared<HXServerController>());
    // The field opens filled with whatever domain is stored.
    EXPECT_EQ(server->serverTextField()->text(), old);
    server->serverTextField()->setText(c.typed);
    ASSERT_TRUE(driver.tap(server->btnAction().get()));
    EXPECT_EQ(alertTitle(), "Changing printing domain");
    ASSERT_TRUE(driver.answerAlert(c.button));
    // Settling lets the pop animation and any follow-up alert run before the checks.
    settle();
    EXPECT_EQ(settings().qfbServer(), c.stored) << c.typed;
    EXPECT_EQ(top() != server, c.closes) << c.typed;
    // A refused host leaves exactly one message alert behind; a closing case leaves none.
    EXPECT_EQ(alerts->messages.size(), c.closes ? 0u : 1u) << c.typed;
    // When the screen stays, it is popped so the next case pushes onto the same stack as the
    // first.
    if (!c.closes) navigation->popViewControllerAnimated(false);
    settle();
  }
}

// Typed letters come out upper-case and the field stops at four characters. "ab1" gives "AB1", "c"
// makes "AB1C", and the later "d" and the pasted "zz" are both dropped.
TEST_F(AccountScreens, AccessCodeFieldTakesFourCharactersInUpperCase) {
  auto server = push(std::make_shared<HXServerController>());
  ASSERT_TRUE(typeInto(server->accesCodeField(), "ab1"));
  EXPECT_EQ(server->accesCodeField()->text(), "AB1");
  // Once anything is in the code field the screen counts as entering a code, and the host field is
  // left empty.
  EXPECT_TRUE(server->accessFiledInProgress());
  EXPECT_EQ(server->serverTextField()->text(), "");
  driver.type("c");
  driver.type("d");
  driver.paste("zz");
  EXPECT_EQ(server->accesCodeField()->text(), "AB1C");
  // Leaving the screen with a whole code would look it up.
  server->accesCodeField()->setText("");
}

TEST_F(AccountScreens, AccessCodeLookupStoresTheDomainOrSaysWhy) {
  // For this test's scope the access-code lookup goes to the fake service's address.
  test::ScopedEnv host(OnlineServiceEndpoints::kAccessCodeHostVariable, service().address());
  // A short code is refused without asking.
  auto server = push(std::make_shared<HXServerController>());
  ASSERT_TRUE(typeInto(server->accesCodeField(), "AB"));
  ASSERT_TRUE(driver.tap(server->btnAction().get()));
  settle();
  // closeAlert returns the alert as title, message and button joined by " | ", and dismisses it.
  EXPECT_EQ(closeAlert(), "Invalid access code | Access code must be 4 character | Ok");
  while (driver.currentAlert()) closeAlert();
  // The two-character code was refused on the device: the service got no request.
  EXPECT_TRUE(service().actions().empty());

  // An unknown code leaves the domain and empties the field.
  server->accesCodeField()->setText("");
  // Four characters pass the length check, so this code goes to the service, which does not know
  // it.
  ASSERT_TRUE(typeInto(server->accesCodeField(), "ZZZZ"));
  ASSERT_TRUE(driver.tap(server->btnAction().get()));
  // The lookup answers asynchronously, so the test waits for the alert instead of settling once.
  ASSERT_TRUE(waitFor([&] { return driver.currentAlert() != nullptr; }));
  EXPECT_EQ(closeAlert(), "Access code error | Access code is not valid | Ok");
  EXPECT_EQ(server->accesCodeField()->text(), "");
  EXPECT_FALSE(server->accessFiledInProgress());
  // A failed lookup leaves the stored domain as it was.
  EXPECT_EQ(settings().qfbServer(), service().address());

  // A known one stores its domain and closes the screen.
  ASSERT_TRUE(typeInto(server->accesCodeField(), FakeOnlineService::kAccessCode));
  // Return in the code field starts the same lookup as the action button.
  driver.pressReturn();
  ASSERT_TRUE(waitFor([&] { return top() != server; }));
  EXPECT_EQ(settings().qfbServer(), FakeOnlineService::kBusinessDomain);
  // The loading overlay is fully transparent again once the answer has been handled.
  EXPECT_EQ(server->loadingView()->alpha(), 0);
}

TEST_F(AccountScreens, LookupWithoutAnAnswerLeavesCodeEntry) {
  // The lookup is pointed at a local address from which this test expects no usable answer.
  test::ScopedEnv host(OnlineServiceEndpoints::kAccessCodeHostVariable, "127.0.0.1:9");
  auto server = push(std::make_shared<HXServerController>());
  ASSERT_TRUE(typeInto(server->accesCodeField(), "ABCD"));
  ASSERT_TRUE(driver.tap(server->btnAction().get()));
  // The in-progress flag dropping shows the failure ended code entry.
  ASSERT_TRUE(waitFor([&] { return !server->accessFiledInProgress(); }));
  EXPECT_EQ(server->loadingView()->alpha(), 0);
  // The provider's own alert.
  std::string shown = closeAlert();
  // The message text comes from the network layer, so only the title and the button are pinned.
  EXPECT_TRUE(shown.starts_with("Request error | ")) << shown;
  EXPECT_TRUE(shown.ends_with(" | Ok")) << shown;
  // OK is the confirmation again, not another lookup.
  ASSERT_TRUE(driver.tap(server->btnAction().get()));
  // With code entry over, the action button goes back to asking for confirmation of the typed
  // host.
  EXPECT_EQ(alertTitle(), "Changing printing domain");
}

TEST_F(AccountScreens, ResetStoresThePublicDomain) {
  auto server = push(std::make_shared<HXServerController>());
  // Reset needs no confirmation: one tap stores the public domain and closes the screen.
  ASSERT_TRUE(driver.tap(server->btnReset().get()));
  settle();
  EXPECT_EQ(settings().qfbServer(), OnlineForm::publicDomain());
  EXPECT_NE(top(), server);
}

TEST_F(AccountScreens, LoginMovesFocusToTheEmptyFieldThenLogsInAndCloses) {
  auto login = push(std::make_shared<HXLoginController>());
  // The empty login field takes focus on open.
  EXPECT_TRUE(login->loginField()->isFirstResponder());
  EXPECT_TRUE(login->passwordField()->isSecureTextEntry());
  // With the fake's address stored, the domain button reads as the public domain and shows that
  // address underneath.
  EXPECT_EQ(login->btnChangeDomain()->domainLabel()->text(), "Printing domain: Public");
  EXPECT_EQ(login->btnChangeDomain()->addressLabel()->text(), service().address());
  driver.type(FakeOnlineService::kLogin);
  // Return in the login field only moves focus to the empty password field; nothing is sent yet.
  driver.pressReturn();
  EXPECT_TRUE(login->passwordField()->isFirstResponder());
  EXPECT_TRUE(service().actions().empty());

  // A refused login keeps the screen and says why.
  driver.type("wrong");
  // Return in the password field sends the login.
  driver.pressReturn();
  ASSERT_TRUE(waitFor([&] { return !alerts->messages.empty(); }));
  EXPECT_EQ(alerts->messages.back(), "Wrong login or password");
  // The network activity indicator is off again once the refusal is handled.
  EXPECT_FALSE(networkActivity());
  // After a refusal, focus goes back to the login field.
  EXPECT_TRUE(login->loginField()->isFirstResponder());
  EXPECT_EQ(top(), login);

  login->passwordField()->setText(FakeOnlineService::kPassword);
  // With the right password, the action button logs in and the screen pops itself.
  ASSERT_TRUE(driver.tap(login->btnAction().get()));
  ASSERT_TRUE(waitFor([&] { return top() != login; }));
  ASSERT_TRUE(profile->person());
  // The stored person carries the login the fake service returns.
  EXPECT_EQ(profile->person()->login(), "anna");
  EXPECT_FALSE(networkActivity());
}

// The login's answer comes while the printing-domain screen is on top: that
// screen stays, and back from it the form is gone rather than offering Log
// in to a user who is logged in.
TEST_F(AccountScreens, ALoginThatSucceedsUnderTheDomainScreenClosesItsForm) {
  auto login = push(std::make_shared<HXLoginController>());
  login->loginField()->setText(FakeOnlineService::kLogin);
  login->passwordField()->setText(FakeOnlineService::kPassword);
  // holdNext keeps the fake's answer to the next Login until release(). Waiting for one logged
  // action proves the request arrived before the domain screen opens.
  service().holdNext("Login");
  ASSERT_TRUE(driver.tap(login->btnAction().get()));
  ASSERT_TRUE(waitFor([&] { return service().actions().size() == 1; }));
  ASSERT_TRUE(driver.tap(login->btnChangeDomain().get()));
  settle();
  // The cast yields null unless the domain button pushed the domain screen.
  auto server = std::dynamic_pointer_cast<HXServerController>(top());
  ASSERT_TRUE(server);
  service().release();
  ASSERT_TRUE(waitFor([&] { return profile->person() != nullptr; }));
  EXPECT_EQ(top(), server) << "the screen the user is on stays";
  // Going back from the domain screen must skip the login form, which the successful login already
  // removed.
  navigation->backButton_Touched();
  settle();
  EXPECT_EQ(navigation->viewControllers().size(), 1u) << "back at the first screen, the form gone";
  EXPECT_TRUE(top() != login);
}

TEST_F(AccountScreens, DomainButtonNamesTheBusinessDomainAndFollowsChanges) {
  // With the business host stored, the domain button names the business domain instead of
  // "Public".
  settings().setQfbServer(std::string(OnlineForm::kBusinessDomainHost));
  auto login = push(std::make_shared<HXLoginController>());
  EXPECT_EQ(login->btnChangeDomain()->domainLabel()->text(),
            std::string("Printing domain: ") + OnlineForm::kBusinessDomainName);
  ASSERT_TRUE(driver.tap(login->btnChangeDomain().get()));
  settle();
  auto server = std::dynamic_pointer_cast<HXServerController>(top());
  ASSERT_TRUE(server);
  server->serverTextField()->setText("print.example.org");
  ASSERT_TRUE(driver.tap(server->btnAction().get()));
  ASSERT_TRUE(driver.answerAlert("Save"));
  settle();
  // Saving pops the domain screen straight back to the login form, whose button then shows the new
  // host as a public domain.
  ASSERT_EQ(top(), login);
  EXPECT_EQ(login->btnChangeDomain()->domainLabel()->text(), "Printing domain: Public");
  EXPECT_EQ(login->btnChangeDomain()->addressLabel()->text(), "print.example.org");
}

// Counts the delegate's done callbacks, so the test can wait for the business login to finish.
struct DoneRecorder : QFbLoginControllerDelegate {
  int done = 0;
  void loginController_Done() override { ++done; }
};

TEST_F(AccountScreens, BusinessLoginChecksTheTypedDomainBeforeStoringIt) {
  auto recorder = std::make_shared<DoneRecorder>();
  auto login = std::make_shared<QFbLoginController>();
  login->setDelegate(recorder);
  push(login);
  // The server field starts hidden. Tapping the server button shows it and moves the action button
  // down by 48 points.
  EXPECT_TRUE(login->serverField()->isHidden());
  double before = login->btnAction()->frame().y();
  ASSERT_TRUE(driver.tap(login->btnServer().get()));
  EXPECT_FALSE(login->serverField()->isHidden());
  EXPECT_EQ(login->btnAction()->frame().y(), before + 48);

  ASSERT_TRUE(typeInto(login->loginField(), FakeOnlineService::kAccessCode));
  // Return in the login field moves focus on to the server field, since that field is now shown.
  driver.pressReturn();
  EXPECT_TRUE(login->serverField()->isFirstResponder());
  login->serverField()->setText("not a host");
  // A malformed host raises one alert, stores nothing and sends no request.
  driver.pressReturn();
  EXPECT_EQ(alerts->messages.size(), 1u);
  EXPECT_EQ(settings().qfbServer(), service().address());
  EXPECT_TRUE(service().actions().empty());

  login->serverField()->setText(service().address());
  ASSERT_TRUE(driver.tap(login->btnAction().get()));
  // Done is reported once after the login, and Login is the only request the service saw.
  ASSERT_TRUE(waitFor([&] { return recorder->done == 1; }));
  EXPECT_EQ(service().actions(), std::vector<std::string>{"Login"});
  EXPECT_TRUE(profile->person());
}

// The rows are in the form's checking order. A five-character password fails first and six passes.
// Then an empty mail fails, then a name of only spaces and a tab counts as empty, then a malformed
// mail. Each row must yield exactly one message, the localized text for its key.
TEST_F(AccountScreens, NewAccountChecksTheFormInOrderAndSendsTheTrimmedName) {
  auto form = push(std::make_shared<HXNewUserController>());
  EXPECT_TRUE(form->passwordField()->isSecureTextEntry());
  struct Case {
    const char* name;
    const char* email;
    const char* password;
    const char* problem;
  } cases[] = {
      {"", "", "12345", "printers.remote.new-account.error.password"},
      {"", "", "123456", "printers.remote.new-account.error.empty-email"},
      {" \t ", "not-mail", "123456", "printers.remote.new-account.error.empty-name"},
      {"Bo", "not-mail", "123456", "printers.remote.new-account.error.wrong-email"},
  };
  for (const auto& c : cases) {
    alerts->messages.clear();
    form->nameField()->setText(c.name);
    form->emailField()->setText(c.email);
    form->passwordField()->setText(c.password);
    // newUser is called directly, so the checks run without a tap.
    form->newUser();
    // Running until idle lets the alert from the check be recorded before it is compared.
    driver.runUntilIdle();
    EXPECT_EQ(alerts->messages, std::vector<std::string>{localized(c.problem)}) << c.problem;
  }
  EXPECT_TRUE(service().actions().empty());

  // The password "123456" is left from the last case, so only name and mail change here.
  form->nameField()->setText("  Bo Example ");
  form->emailField()->setText("bo@example.test");
  // The action fires as the finger goes down.
  driver.touchDown(driver.frameInWindow(form->btnAction().get()).center());
  ASSERT_TRUE(waitFor([&] { return top() != form; }));
  // Cancelling ends the held touch without a touch-up once the screen has already closed.
  driver.touchCancel();
  auto user = service().lastData("UserRegister");
  ASSERT_TRUE(user);
  // The spaces around the typed name are gone from what is sent.
  EXPECT_EQ(user->getChild("user")->childText("name"), "Bo Example");
  EXPECT_TRUE(profile->person());
}

TEST_F(AccountScreens, DetailsSendTheTypedNameAndMailAndKeepThemOnSuccess) {
  // logInLocally sets up a session whose person is named "Anna Example", which the name field
  // shows.
  logInLocally();
  auto details = push(std::make_shared<HXUserDetailsController>());
  EXPECT_EQ(details->txtName()->text(), "Anna Example");
  details->txtName()->setText("Anna B");
  details->txtMail()->setText("ab@example.test");
  ASSERT_TRUE(driver.tap(details->btnAction().get()));
  ASSERT_TRUE(waitFor([&] { return top() != details; }));
  auto user = service().lastData("UpdateProfile");
  ASSERT_TRUE(user);
  auto sent = user->getChild("user");
  ASSERT_TRUE(sent);
  std::vector<std::string> order;
  // Each child of the sent user element becomes "name=text" in document order. The login must come
  // first, then mail, then name, with no other children.
  for (auto& child : sent->children()) order.push_back(child->name() + "=" + child->innerText());
  EXPECT_EQ(order, (std::vector<std::string>{"login=anna", "mail=ab@example.test", "name=Anna B"}));
  // After success, the local person holds the values that were sent.
  EXPECT_EQ(profile->person()->name(), "Anna B");
  EXPECT_EQ(profile->person()->mail(), "ab@example.test");
}

TEST_F(AccountScreens, RecoveryIsLockedWhileAskingAndClosesOnSuccess) {
  auto recovery = push(std::make_shared<HXPasswordRecoveryViewController>());
  // With an empty mail field the recover button sends nothing.
  ASSERT_TRUE(driver.tap(recovery->bRecoverPassword().get()));
  EXPECT_TRUE(service().actions().empty());

  // The fake answers the next PasswordReminder with this error text, and the screen shows that
  // text as its alert.
  service().refuse("PasswordReminder", "No such mail");
  ASSERT_TRUE(typeInto(recovery->emailField(), "x@example.test"));
  // Checked before the run loop turns: the answer comes quickly.
  recovery->textFieldShouldReturn(*recovery->emailField());
  // The button is disabled from the moment the request goes out.
  EXPECT_FALSE(recovery->bRecoverPassword()->isEnabled());
  ASSERT_TRUE(waitFor([&] { return !alerts->messages.empty(); }));
  EXPECT_EQ(alerts->messages.back(), "No such mail");
  // A refusal enables the button again so the user can retry.
  EXPECT_TRUE(recovery->bRecoverPassword()->isEnabled());
  EXPECT_FALSE(networkActivity());

  // reset clears the refusal. The mail typed earlier is still in the field, so the next tap
  // succeeds.
  service().reset();
  ASSERT_TRUE(driver.tap(recovery->bRecoverPassword().get()));
  ASSERT_TRUE(waitFor([&] { return top() != recovery; }));
  EXPECT_EQ(alerts->messages.back(), localized("printers.remote.recover-password.success-alert"));
  EXPECT_FALSE(networkActivity());
}

}  // namespace
}  // namespace quorlane
