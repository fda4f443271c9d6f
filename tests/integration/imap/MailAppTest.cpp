// The mail source as a user meets it: `quorlane --headless --script S` on
// the phone, from the main menu, against the real server. The account is
// set up by tapping each field and typing into it, then a message with an
// image and a song is opened and the image attachment is tapped, twice.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "DovecotPeer.h"
#include "MailAppRun.h"
#include "MailAppScript.h"
#include "support/FakeHttpServer.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

test::DovecotPeer* const peer = test::DovecotPeer::add();

class MailAppRun : public ::testing::Test {
 protected:
  // Runs the script in a fresh Documents folder; its exit status and output.
  std::pair<int, std::string> run(const std::string& script, bool tablet) {
    auto result = test::runMailApp(script, tablet, peer->caFile());
    leftovers = std::move(result.leftovers);
    printedText = std::move(result.printedText);
    return {result.status, std::move(result.output)};
  }

  // Saves `message` into `mailbox`, which is made unless it is there from an
  // earlier run of the test.
  static bool saveMail(const std::string& mailbox, const std::string& message) {
    test::TempDir dir("saved-mail");
    test::writeFile(dir / "mail.eml", message);
    peer->doveadm("mailbox create -u alice " + mailbox);
    return peer->doveadm("save -u alice -m " + mailbox + " < " + (dir / "mail.eml").string());
  }

  std::vector<std::string> leftovers;
  std::string printedText;
};

class MailApp : public MailAppRun, public ::testing::WithParamInterface<bool> {};

TEST_P(MailApp, AnAccountSetUpByTypingOpensAnImageAttachmentInThePreview) {
  if (peer->notInstalled()) GTEST_SKIP() << peer->error();
  ASSERT_TRUE(peer->ready()) << peer->error();
  const bool tablet = GetParam();
  auto [status, output] = run(test::mailSetupScript(peer->port(), tablet) +
                              "tap \"Tests\"\n"
                              "await \"unnamed image\" 30\n"
                              "tap \"unnamed image\"\n"
                              "await \"Attachments\" 30\n"
                              "tap \"Attachments\"\n"
                              "expect \"song.mp3\"\n"
                              "tap \"image/png\"\n"
                              // The saved image opens in the print preview.
                              "await \"Selected: 1 / 1\" 30\n"
                              // Opened again at once from the closing preview:
                              // it comes up once that one is gone.
                              "tap \"titlebar_back_button\"\n"
                              "tap \"Attachments\"\n"
                              "tap \"image/png\"\n"
                              "await \"Selected: 1 / 1\" 30\n"
                              "wait 1\n"
                              "expect \"Selected: 1 / 1\"\n",
                              tablet);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("refusing to present"), std::string::npos) << output;
}

// A photo sent on its own prints from Print and from its attachment; a song
// is refused before it is fetched; the PDF opens in the preview; and no copy
// of an attachment stays once its preview has closed.
TEST_F(MailAppRun, AttachmentsPrintOrAreRefusedAndLeaveNoCopy) {
  if (peer->notInstalled()) GTEST_SKIP() << peer->error();
  ASSERT_TRUE(peer->ready()) << peer->error();
  auto [status, output] = run(test::mailSetupScript(peer->port(), false) +
                              "tap \"Tests\"\n"
                              "await \"only image\" 30\n"
                              "tap \"only image\"\n"
                              "await \"Attachments\" 30\n"
                              "tap \"Print\"\n"
                              "await \"Selected: 1 / 1\" 30\n"
                              // The photo's page, not a blank page of the empty view.
                              "expect \"Photo options\"\n"
                              "tap \"titlebar_back_button\"\n"
                              "tap \"Attachments\"\n"
                              "tap \"only.jpg\"\n"
                              "await \"Selected: 1 / 1\" 30\n"
                              "tap \"titlebar_back_button\"\n"
                              "tap \"titlebar_back_button\"\n"
                              "await \"unnamed image\" 30\n"
                              "tap \"unnamed image\"\n"
                              "await \"Attachments\" 30\n"
                              "tap \"Attachments\"\n"
                              "tap \"song.mp3\"\n"
                              "await \"This type of file cannot be printed.\" 10\n"
                              "answer \"OK\"\n",
                              false);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(leftovers, std::vector<std::string>{});

  std::tie(status, output) = run(test::mailSetupScript(peer->port(), false) +
                                 "tap \"" + std::string(test::kDrafts) + "\"\n"
                                 "await \"Bericht f\xC3\xBCr M\xC3\xA4rz\" 30\n"
                                 "tap \"Bericht f\xC3\xBCr M\xC3\xA4rz\"\n"
                                 "await \"Attachments\" 30\n"
                                 "tap \"Attachments\"\n"
                                 "tap \"report.PDF\"\n"
                                 "await \"Selected: 1 / 1\" 30\n"
                                 "tap \"titlebar_back_button\"\n"
                                 "wait 1\n",
                                 false);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(leftovers, std::vector<std::string>{});
}

// An attachment that yields no page is refused by the name the mail gives
// it, not by the name of the copy it was opened from: a page sent as a PDF,
// a damaged Word document and a damaged picture.
TEST_F(MailAppRun, AnAttachmentThatCannotBeOpenedIsRefusedByItsOwnName) {
  if (peer->notInstalled()) GTEST_SKIP() << peer->error();
  ASSERT_TRUE(peer->ready()) << peer->error();
  const struct {
    std::string type;
    std::string name;
    std::string said;
  } cases[] = {
      {"text/html", "invoice.pdf", "Cannot open invoice.pdf\n"},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "letter.docx",
       "\"letter.docx\" cannot be read as a document"},
      {"image/png", "photo.png", "Cannot open photo.png\n"},
  };
  std::string mail = "From: Sender <sender@example.org>\r\nSubject: Damaged files\r\nMIME-Version: 1.0\r\n"
                     "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                     "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThree files.\r\n";
  std::string steps = "tap \"Refused\"\nawait \"Damaged files\" 30\ntap \"Damaged files\"\nawait \"Attachments\" 30\n";
  for (const auto& c : cases) {
    mail += "--b\r\nContent-Type: " + c.type + "; name=\"" + c.name + "\"\r\n\r\n<html><p>No such file</p></html>\r\n";
    steps += "tap \"Attachments\"\ntap \"" + c.name + "\"\nawait \"Error\" 60\nanswer \"OK\"\nwait 1\n";
  }
  ASSERT_TRUE(saveMail("Refused", mail + "--b--\r\n"));

  auto [status, output] = run(test::mailSetupScript(peer->port(), false) + steps, false);
  EXPECT_EQ(status, 0) << output;
  for (const auto& c : cases) EXPECT_NE(output.find(c.said), std::string::npos) << c.name << "\n" << output;
  EXPECT_EQ(leftovers, std::vector<std::string>{});
}

// The first mailbox opened right after the set-up finishes loading: its
// newest messages show, the pull strip no longer says "Updating..." and the
// update was stamped. The form's default security ("None") still logs in
// over the STARTTLS the server offers.
TEST_F(MailAppRun, FirstMailboxAfterSetUpOnThePhoneShowsItsMessages) {
  if (peer->notInstalled()) GTEST_SKIP() << peer->error();
  ASSERT_TRUE(peer->ready()) << peer->error();
  auto before = peer->loginLines().size();
  // INBOX, Back and INBOX again, each quicker than the slides: Back leads
  // to the list, not to the set-up screen still sliding away under it.
  auto [status, output] = run(test::mailSetupScript(peer->port(), false, false) +
                              "tap \"INBOX\"\n"
                              "await \"Sender 100\" 30\n"
                              "tap \"titlebar_back_button\"\n"
                              "tap \"INBOX\"\n"
                              "await \"Sender 100\" 10\n"
                              "expect \"Message 100\"\n"
                              "wait 1\n"
                              "expect-no \"Updating...\"\n"
                              "expect-no \"Last updated: never\"\n",
                              false);
  EXPECT_EQ(status, 0) << output;
  auto after = peer->loginLines();
  ASSERT_GT(after.size(), before);
  for (size_t i = before; i < after.size(); ++i) EXPECT_NE(after[i].find(", TLS"), std::string::npos) << after[i];
}

// A sender's HTML mail: a tracking pixel, a remote frame, a script and a
// refresh to another page. Opening and printing it reaches none of them.
TEST_F(MailAppRun, AnHtmlMailShowsAndPrintsAsItCameAndReachesNothingOutside) {
  if (peer->notInstalled()) GTEST_SKIP() << peer->error();
  ASSERT_TRUE(peer->ready()) << peer->error();
  test::FakeHttpServer sender([](const test::FakeHttpRequest&) {
    return test::FakeHttpResponse{200, "text/html", "<title>Elsewhere</title><script>fetch('/from-frame')</script>"};
  });
  const std::string at = "http://" + sender.address();
  ASSERT_TRUE(saveMail("Hostile",
                       "From: Sender <sender@example.org>\r\nSubject: Quarterly figures\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: text/html; charset=utf-8\r\n\r\n"
                       "<html><head><title>Figures inside</title><meta http-equiv=\"refresh\" content=\"0;url=" +
                           at + "/elsewhere\"></head><body><p id=m>The figures.</p><img src=\"" + at +
                           "/pixel.gif?reader=alice\"><iframe src=\"" + at + "/frame\"></iframe><script>fetch('" +
                           at + "/script');window.open('" + at + "/window')</script></body></html>\r\n"));

  auto [status, output] = run(test::mailSetupScript(peer->port(), false) +
                              "tap \"Hostile\"\n"
                              "await \"Quarterly figures\" 30\n"
                              "tap \"Quarterly figures\"\n"
                              "await \"Figures inside\" 30\n"
                              "tap \"Print\"\n"
                              "await \"Selected: 1 / 1\" 30\n",
                              false);
  EXPECT_EQ(status, 0) << output;
  std::vector<std::string> reached;
  for (const auto& request : sender.requests()) reached.push_back(request.target);
  EXPECT_EQ(reached, std::vector<std::string>{});
}

// The same kind of page sent as an HTML attachment of a plain mail, with a
// form that posts itself. Opened from the attachment list it shows as it
// came and reaches nothing; Print prints the attachment, not another page.
TEST_P(MailApp, AnHtmlAttachmentShowsAndPrintsAsItCameAndReachesNothingOutside) {
  if (peer->notInstalled()) GTEST_SKIP() << peer->error();
  ASSERT_TRUE(peer->ready()) << peer->error();
  test::FakeHttpServer sender([](const test::FakeHttpRequest&) {
    return test::FakeHttpResponse{200, "text/html", "<title>Sender's page</title><p>Elsewhere</p>"};
  });
  const std::string at = "http://" + sender.address();
  const std::string page =
      "<html><head><title>Invoice 4711</title><meta http-equiv=\"refresh\" content=\"0;url=" + at +
      "/refresh\"><link rel=\"stylesheet\" href=\"" + at + "/style.css\"></head><body>"
      "<p>Invoice 4711 of Example Ltd.</p><img src=\"" + at + "/pixel.gif?reader=alice\">"
      "<iframe src=\"" + at + "/frame\"></iframe>"
      "<form id=\"f\" method=\"post\" action=\"" + at + "/form\"><input name=\"who\" value=\"alice\"></form>"
      "<script>document.title = 'Script ran'; fetch('" + at + "/script'); window.open('" + at + "/window');"
      "document.getElementById('f').submit();</script></body></html>";
  ASSERT_TRUE(saveMail("Invoices",
                       "From: Sender <sender@example.org>\r\nSubject: Your invoice\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                       "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe invoice is attached.\r\n"
                       "--b\r\nContent-Type: text/html; charset=utf-8; name=\"invoice.html\"\r\n"
                       "Content-Disposition: attachment; filename=\"invoice.html\"\r\n\r\n" +
                           page + "\r\n--b--\r\n"));

  const bool tablet = GetParam();
  auto [status, output] = run(test::mailSetupScript(peer->port(), tablet) +
                              "tap \"Invoices\"\n"
                              "await \"Your invoice\" 30\n"
                              "tap \"Your invoice\"\n"
                              "await \"Attachments\" 30\n"
                              "tap \"Attachments\"\n"
                              "tap \"invoice.html\"\n"
                              "await \"Invoice 4711\" 30\n"
                              "wait 2\n"
                              "expect \"Invoice 4711\"\n"
                              "expect-no \"Script ran\"\n"
                              "expect-no \"Sender's page\"\n"
                              "tap \"Print\"\n"
                              "await \"Selected: 1 / 1\" 30\n"
                              "wait 1\n",
                              tablet);
  EXPECT_EQ(status, 0) << output;
  std::vector<std::string> reached;
  for (const auto& request : sender.requests()) reached.push_back(request.method + " " + request.target);
  EXPECT_EQ(reached, std::vector<std::string>{});
  EXPECT_EQ(printedText.find("Elsewhere"), std::string::npos) << printedText;
  EXPECT_NE(printedText.find("Invoice 4711 of Example Ltd."), std::string::npos) << printedText;
}

// A folder that only holds another (the server lists it \\Noselect) is not
// offered as a mailbox: it could only fail when tapped. The folder inside
// it is.
TEST_P(MailApp, AFolderThatOnlyHoldsOthersIsNotOffered) {
  if (peer->notInstalled()) GTEST_SKIP() << peer->error();
  ASSERT_TRUE(peer->ready()) << peer->error();
  // Made unless an earlier run of the test made it.
  peer->doveadm("mailbox create -u alice Gone/Inner");
  const bool tablet = GetParam();
  auto result = test::runMailApp(test::mailSetupScript(peer->port(), tablet, false) +
                                     "expect \"Gone/Inner\"\nexpect-no \"Gone\"\n",
                                 tablet, peer->caFile());
  EXPECT_EQ(result.status, 0) << result.output;
}

// HTML with a picture in its text (related) beside a PDF, and signed mail:
// each shows and prints its own text, not a blank page or its attachment,
// and the PDF stays an attachment.
TEST_F(MailAppRun, RelatedAndSignedMailShowsAndPrintsItsText) {
  if (peer->notInstalled()) GTEST_SKIP() << peer->error();
  ASSERT_TRUE(peer->ready()) << peer->error();
  const std::string page = "<html><head><title>Inline inside</title></head><body><p>Words beside a picture.</p>"
                           "<img src=\"cid:logo@example.org\"></body></html>\r\n";
  const std::string picture = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  const struct {
    std::string subject;
    std::string mail;
    std::string title;
    std::string printed;
    std::string attachment;  // listed under Attachments; none when empty
  } cases[] = {
      {"Inline picture",
       "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
       "--m\r\nContent-Type: multipart/related; boundary=\"r\"; type=\"text/html\"\r\n\r\n"
       "--r\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + page +
           "--r\r\nContent-Type: image/png\r\nContent-ID: <logo@example.org>\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           picture + "\r\n--r--\r\n"
           "--m\r\nContent-Type: application/pdf; name=\"figures.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           "JVBERi0xLjQKJcfsj6IKJSVFT0YK\r\n--m--\r\n",
       "Inline inside", "Words beside a picture.", "figures.pdf"},
      {"Signed note",
       "Content-Type: multipart/signed; protocol=\"application/pkcs7-signature\"; micalg=sha-256; boundary=\"s\"\r\n\r\n"
       "--s\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
       "--a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSigned words.\r\n"
       "--a\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
       "<html><head><title>Signed inside</title></head><body><p>Signed words.</p></body></html>\r\n--a--\r\n"
       "--s\r\nContent-Type: application/pkcs7-signature; name=\"smime.p7s\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
       "MIAGCSqGSIb3DQEHAqCAMIACAQExDzANBglghkgBZQMEAgEFADCABgkqhkiG9w0BBwEAAA==\r\n--s--\r\n",
       "Signed inside", "Signed words.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    ASSERT_TRUE(saveMail("Structures", "From: Sender <sender@example.org>\r\nSubject: " + c.subject +
                                           "\r\nMIME-Version: 1.0\r\n" + c.mail));
    const std::string attachments =
        c.attachment.empty() ? "expect-no \"Attachments\"\n"
                             : "tap \"Attachments\"\nexpect " + test::quoted(c.attachment) + "\nanswer \"Cancel\"\n";
    auto [status, output] = run(test::mailSetupScript(peer->port(), false) + "tap \"Structures\"\nawait " +
                                    test::quoted(c.subject) + " 30\ntap " + test::quoted(c.subject) + "\nawait " +
                                    test::quoted(c.title) + " 30\n" + attachments +
                                    "tap \"Print\"\nawait \"Selected: 1 / 1\" 30\n",
                                false);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(printedText.find(c.printed), std::string::npos) << printedText;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MailApp, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
}  // namespace quorlane
