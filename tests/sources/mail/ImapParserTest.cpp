// Responses fed to the client as the connection delivers them: split lines,
// literals over several reads, and the untagged updates of the mailbox.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/util/Base64.h"
#include "platform/foundation/NotificationCenter.h"
#include "sources/mail/Imap.h"
#include "sources/mail/ImapResponseAssembler.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// Records each completion and error text in the order they arrive, so a test can compare the whole
// sequence. The flag passed to imap_Error is ignored.
struct RecordingClient : ImapClient {
  void imap_ListFinished() override { calls.push_back("list"); }
  void imap_Error(const std::string& text, bool) override { calls.push_back("error: " + text); }
  std::vector<std::string> calls;
};

class ImapParserTest : public ::testing::Test {
 protected:
  ImapParserTest() {
    // Counts change notifications posted with this fixture's Imap client as the object. The
    // observer is kept as a member so it lives as long as the fixture.
    changed = NotificationCenter::defaultCenter().addObserver(Imap::kChangedMessagesNotification, imap.get(),
                                                              [this](const Notification&) { ++notifications; });
  }
  // Delivers text as one connection read would, so a single call may carry only part of a
  // response.
  void feed(const std::string& text) { imap->imapConnection_GotData(Bytes(text.begin(), text.end())); }
  std::vector<uint32_t> sequenceNumbers() const {
    std::vector<uint32_t> numbers;
    for (const auto& message : imap->messages()) numbers.push_back(message->sequenceNumber());
    return numbers;
  }
  std::vector<uint32_t> uids() const {
    std::vector<uint32_t> numbers;
    for (const auto& message : imap->messages()) numbers.push_back(message->uid());
    return numbers;
  }

  // Declared first, so the globals are set up before the Imap client and torn down after it.
  ScopedGlobals globals;
  std::shared_ptr<Imap> imap = Imap::create();
  NotificationCenter::Observer changed;
  int notifications = 0;
};

TEST_F(ImapParserTest, LiteralSplitOverThreeReadsGivesOneUpdate) {
  // The literal is 35 bytes: "Subject: Gr" (11) plus the encoded word (16), CRLF (2), "e!" (2) and
  // the closing blank line (4).
  feed("* 4 FETCH (UID 40 BODY[HEADER.FIELDS (DATE FROM SUBJECT)] {35}\r\nSubject: Gr");
  feed("=?UTF-8?B?w7w=?=\r\n");
  // Nothing is reported until the whole literal and the closing parenthesis have arrived.
  EXPECT_EQ(notifications, 0);
  feed("e!\r\n\r\n)\r\n* 5 EXISTS\r\n");
  // The finished FETCH and the EXISTS together raise a single notification.
  EXPECT_EQ(notifications, 1);
  ASSERT_EQ(imap->messages().size(), 1u);
  EXPECT_EQ(imap->messages()[0]->subject(), "Grü");
  EXPECT_EQ(imap->messages()[0]->sequenceNumber(), 4u);
  EXPECT_EQ(imap->exists(), 5u);
}

TEST_F(ImapParserTest, FetchesKeepUidOrderAndRenewKnownMessages) {
  // Messages are kept in uid order, not arrival order. A later FETCH for uid 30 moves it to
  // sequence 9 instead of adding a second entry. A FETCH without a UID adds nothing. The largest
  // 32-bit uid is accepted.
  feed("* 3 FETCH (UID 30 FLAGS (\\Seen))\r\n* 1 FETCH (UID 10)\r\n* 2 FETCH (UID 20)\r\n");
  feed("* 9 FETCH (UID 30)\r\n* 7 FETCH (FLAGS (\\Seen))\r\n* 8 FETCH (UID 4294967295)\r\n");
  EXPECT_EQ(uids(), (std::vector<uint32_t>{10, 20, 30, 4294967295u}));
  EXPECT_EQ(sequenceNumbers(), (std::vector<uint32_t>{1, 2, 9, 8}));
}

TEST_F(ImapParserTest, ExpungeRenumbersAndUidValidityEmpties) {
  feed("* 4 EXISTS\r\n* 2 FETCH (UID 2)\r\n* 3 FETCH (UID 3)\r\n* 4 FETCH (UID 4)\r\n");
  notifications = 0;
  // Expunging sequence 3 removes uid 3, renumbers uid 4 from 4 to 3, lowers the exists count from
  // 4 to 3, and notifies once.
  feed("* 3 EXPUNGE\r\n");
  EXPECT_EQ(uids(), (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(sequenceNumbers(), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(imap->exists(), 3u);
  EXPECT_EQ(notifications, 1);

  // A new UIDVALIDITY empties the list. The same value sent again keeps the messages and raises no
  // notification. The value is above the signed 32-bit range.
  feed("* OK [UIDVALIDITY 3000000000] UIDs valid\r\n");
  EXPECT_TRUE(imap->messages().empty());
  EXPECT_EQ(imap->uidvalidity(), 3000000000u);
  feed("* 1 FETCH (UID 1)\r\n");
  notifications = 0;
  feed("* OK [UIDVALIDITY 3000000000] UIDs valid\r\n");
  EXPECT_EQ(imap->messages().size(), 1u);
  EXPECT_EQ(notifications, 0);
}

TEST_F(ImapParserTest, ListReadsQuotedLiteralAndAtomNames) {
  feed("* LIST (\\HasNoChildren) \"/\" INBOX\r\n");
  feed("* LIST (\\Noselect \\Marked) \"/\" \"Say \\\"hi\\\" \\\\ there\"\r\n");
  // The literal name is 8 bytes: "Entw", two bytes of UTF-8, then "rf". It is split across reads,
  // so it is listed only once the rest arrives.
  feed("* LIST () \"/\" {8}\r\nEntw");
  EXPECT_EQ(imap->mailboxes().size(), 2u);
  feed("\xC3\xBCrf\r\n");
  // A second INBOX replaces the first in place: the count stays at three, index 0 is now marked,
  // and its delimiter is kept as the text "NIL".
  feed("* LIST (\\Marked) NIL INBOX\r\n");
  ASSERT_EQ(imap->mailboxes().size(), 3u);
  EXPECT_EQ(imap->mailboxes()[0]->name(), "INBOX");
  EXPECT_TRUE(imap->mailboxes()[0]->marked());
  EXPECT_EQ(imap->mailboxes()[0]->delimiter(), "NIL");
  EXPECT_EQ(imap->mailboxes()[1]->name(), "Say \"hi\" \\ there");
  EXPECT_TRUE(imap->mailboxes()[1]->noselect());
  EXPECT_EQ(imap->mailboxes()[2]->name(), "Entw\xC3\xBCrf");
  EXPECT_EQ(imap->mailboxWithName("INBOX"), imap->mailboxes()[0]);
}

// Strings are read where they lie in the reply and a name that is most of
// its line takes the line over: every shape still reads as sent, escapes
// undone, and the responses after it are untouched.
TEST_F(ImapParserTest, LongNamesAndQuotedValuesReadAsSent) {
  const std::string run(4096, 'x');
  // Two 4096-byte runs, joined by an escaped quote and backslash, form one quoted name. The EXISTS
  // between the LIST lines must still be read, and a bare run forms an atom name.
  feed("* LIST () \"/\" \"" + run + "\\\"q\\\\" + run + "\"\r\n* 7 EXISTS\r\n* LIST () \".\" " + run + "\r\n");
  ASSERT_EQ(imap->mailboxes().size(), 2u);
  EXPECT_EQ(imap->mailboxes()[0]->name(), run + "\"q\\" + run);
  EXPECT_EQ(imap->mailboxes()[0]->delimiter(), "/");
  EXPECT_EQ(imap->mailboxes()[1]->name(), run);
  EXPECT_EQ(imap->mailboxes()[1]->delimiter(), ".");
  EXPECT_EQ(imap->exists(), 7u);
  // Listed again, the mailbox is replaced, not added.
  feed("* LIST (\\Marked) \"/\" " + run + "\r\n");
  ASSERT_EQ(imap->mailboxes().size(), 2u);
  EXPECT_TRUE(imap->mailboxes()[1]->marked());

  // The type arrives quoted as "TEXT" and the subtype as the atom html; together they read as
  // text/html. The parameters mix an escaped quoted name, a 2-byte literal "ab" and a 4096-byte
  // value. The description's escapes are undone and the encoding is lowered to "7bit".
  feed("* 1 FETCH (UID 9 BODY (\"TEXT\" html (\"charset\" \"utf-8\" \"name\" \"a \\\"b\\\" \\\\c.html\" \"x\" {2}\r\n"
       "ab \"long\" \"" + run + "\") NIL \"see \\\"here\\\"\" \"7BIT\" 12))\r\n");
  auto message = imap->messageWithUid(9);
  ASSERT_TRUE(message && message->bodyStructure());
  const auto& part = *message->bodyStructure();
  EXPECT_EQ(part.contentType(), "text/html");
  EXPECT_EQ(part.parameter("charset"), "utf-8");
  EXPECT_EQ(part.parameter("name"), "a \"b\" \\c.html");
  EXPECT_EQ(part.parameter("x"), "ab");
  EXPECT_EQ(part.parameter("long"), run);
  EXPECT_EQ(part.description(), "see \"here\"");
  EXPECT_EQ(part.encoding(), "7bit");
}

TEST_F(ImapParserTest, BodyStructureWithLiteralsAndAtomsInsideLists) {
  // The attachment name is an 11-byte literal: "r", two UTF-8 bytes, then "port.pdf". Only the PDF
  // part counts as an attachment.
  feed("* 1 FETCH (UID 7 BODY ((\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" 10 1)"
       "(\"application\" \"pdf\" (\"name\" {11}\r\nr\xC3\xA9port.pdf) NIL NIL \"base64\" 2000) mixed))\r\n");
  auto message = imap->messageWithUid(7);
  ASSERT_TRUE(message && message->bodyStructure());
  auto attachments = message->findAttachments();
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_EQ(attachments[0]->parameter("name"), "r\xC3\xA9port.pdf");
}

TEST_F(ImapParserTest, TaggedLinesCompleteOnceEvenWhenSplit) {
  auto client = std::make_shared<RecordingClient>();
  imap->list(client, "", "*");  // A001 is the login, A002 the list
  // The tagged line is split after "A002 O", so nothing is reported until its rest arrives.
  feed("* LIST () \"/\" INBOX\r\nA002 O");
  EXPECT_TRUE(client->calls.empty());
  // The repeated A002 and the unknown A077 complete nothing more: the list ends exactly once.
  feed("K List completed\r\nA002 OK again\r\nA077 OK nobody's\r\n");
  EXPECT_EQ(client->calls, (std::vector<std::string>{"list"}));

  imap->list(client, "", "*");
  // On NO, the error text is everything after the status word, with the response code and quotes
  // kept.
  feed("A003 NO [SERVERBUG] \"quoted\" text\r\n");
  EXPECT_EQ(client->calls.back(), "error: [SERVERBUG] \"quoted\" text");
}

// A reply of more values than the client holds ends its command with an
// error instead of costing many times its size in memory; one value fewer
// is read.
TEST_F(ImapParserTest, ReplyOfTooManyValuesEndsItsCommand) {
  auto client = std::make_shared<RecordingClient>();
  // Builds a FETCH whose body list holds `values` copies of the number 1.
  auto reply = [](size_t values) {
    std::string numbers;
    for (size_t i = 0; i < values; ++i) numbers += "1 ";
    return "* 1 FETCH (UID 7 BODY (" + numbers + "))\r\n";
  };
  imap->list(client, "", "*");  // A001 is the login, A002 the list
  // The uid and the list itself count as values too.
  feed(reply(Imap::kMaxValues - 3) + "A002 OK done\r\n");
  EXPECT_EQ(client->calls, (std::vector<std::string>{"list"}));
  ASSERT_TRUE(imap->messageWithUid(7));

  imap->list(client, "", "*");
  // At kMaxValues numbers, the same command ends with kTooLargeText instead.
  feed(reply(Imap::kMaxValues) + "A003 OK done\r\n");
  EXPECT_EQ(client->calls.back(), std::string("error: ") + Imap::kTooLargeText);
}

// A FETCH response that does not parse ends the command under way with an
// error, never as a success; an update the server sends of its own accord,
// without the uid, is no such response.
TEST_F(ImapParserTest, AnUnreadableFetchEndsTheCommandUnderWay) {
  const struct {
    std::string response;
    std::string ended;
  } cases[] = {
      {"* 3 FETCH (FLAGS (\\Seen))\r\n", "list"},
      {"* 3 FETCH (UID 7 BODY (\"text\"\r\n", std::string("error: ") + Imap::kUnreadableText},
  };
  auto client = std::make_shared<RecordingClient>();
  // Each pass sends the next tag, A002 and then A003.
  unsigned tag = 1;  // A001 is the login
  for (const auto& c : cases) {
    imap->list(client, "", "*");
    feed(c.response + "A00" + std::to_string(++tag) + " OK done\r\n");
    EXPECT_EQ(client->calls.back(), c.ended) << c.response;
  }
  // Neither response left a message behind.
  EXPECT_TRUE(imap->messages().empty());
}

TEST_F(ImapParserTest, BadResponsesAreDroppedAndLaterLinesStillCount) {
  // The unterminated quote, the UID without a number, the empty line and the continuation line are
  // all dropped, yet the EXISTS among them is still counted.
  feed("* 2 FETCH (BODY[1] \"unterminated\r\n* 3 FETCH (UID)\r\n* 6 EXISTS\r\n\r\n+ go ahead\r\n");
  EXPECT_TRUE(imap->messages().empty());
  EXPECT_EQ(imap->exists(), 6u);
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

TEST(ImapResponseAssemblerTest, CutsWholeResponsesAndSendsLargeLiteralsToFiles) {
  test::TempDir temp("assembler");
  test::ScopedEnv tempFolder("QUORLANE_TEMP", temp.path().string());
  // Literals above 8 bytes go to a file. Text in memory may hold 64 bytes and a file 40.
  ImapResponseAssembler assembler({.literalToFile = 8, .maxInMemory = 64, .maxOnDisk = 40});
  std::string reply = "* 1 FETCH (UID 1 A {3}\r\nabc B {10}\r\n0123456789)\r\nA001 OK x\r\n";
  // One byte a read: every split point.
  for (char c : reply) ASSERT_FALSE(assembler.append(std::string_view(&c, 1)));
  auto first = assembler.next();
  ASSERT_TRUE(first);
  // The 3-byte literal stays in the text. The 10-byte one is cut out, leaving its header and the
  // closing parenthesis.
  EXPECT_EQ(first->text, "* 1 FETCH (UID 1 A {3}\r\nabc B {10}\r\n)\r\n");
  ASSERT_EQ(first->files.size(), 1u);
  auto [offset, file] = *first->files.begin();
  // The file is keyed by where its bytes stood: three bytes before the end, just ahead of ")\r\n".
  EXPECT_EQ(offset, first->text.size() - 3);
  EXPECT_EQ(test::readFile(file->path()), "0123456789");
  EXPECT_EQ(assembler.next()->text, "A001 OK x\r\n");
  EXPECT_FALSE(assembler.next());

  // A 50-byte literal is over the 40-byte file limit. After that, 70 more bytes get the same
  // answer.
  EXPECT_EQ(assembler.append("* 2 FETCH (A {50}\r\n"), "The server's reply is too large");
  EXPECT_EQ(assembler.append(std::string(70, 'x')), "The server's reply is too large");
}

TEST(ImapResponseAssemblerTest, LargePartsDecodeFromTheirFile) {
  test::TempDir temp("assembler");
  test::ScopedEnv tempFolder("QUORLANE_TEMP", temp.path().string());
  std::string error;
  auto literal = MailTempFile::create(error);
  ASSERT_TRUE(literal) << error;
  // Base64 split across CRLF lines decodes as one stream.
  literal->append("SGVsbG8s\r\nIHdvcm\r\nxkIQ==\r\n");
  ASSERT_TRUE(literal->finish());
  auto decoded = ImapMessage::decodeBodyFile(*literal, std::string("base64"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(test::readFile(decoded->path()), "Hello, world!");
  // Several pieces long, in lines of 5 to 79 characters: groups of four
  // are cut at every piece's end and still decode whole.
  std::string original;
  // Just over 9 MiB of varied bytes (i * 131 % 251), so the decoder has to work through several
  // pieces.
  for (size_t i = 0; original.size() < (9u << 20) + 1; ++i) original.push_back(static_cast<char>(i * 131 % 251));
  std::string encoded = *Base64::encodeBase64WithString(original);
  auto wrapped = MailTempFile::create(error);
  ASSERT_TRUE(wrapped) << error;
  // Line widths cycle 5, 10, …, 75, then 75 % 75 + 5 brings them back to 5.
  for (size_t at = 0, width = 5; at < encoded.size(); at += width, width = width % 75 + 5) {
    wrapped->append(encoded.substr(at, width) + "\r\n");
  }
  ASSERT_TRUE(wrapped->finish());
  auto whole = ImapMessage::decodeBodyFile(*wrapped, std::string("base64"));
  ASSERT_TRUE(whole);
  EXPECT_TRUE(test::readFile(whole->path()) == original);
  auto broken = MailTempFile::create(error);
  // A single "!" about 5 MiB in makes the whole decode fail, not just the piece that holds it.
  broken->append(encoded.substr(0, 5u << 20) + "!" + encoded.substr(5u << 20));
  ASSERT_TRUE(broken->finish());
  EXPECT_FALSE(ImapMessage::decodeBodyFile(*broken, std::string("base64")));

  // Read as quoted-printable, the text stays as it is except for the closing "=\r\n", which is a
  // soft line break and is dropped.
  auto quoted = ImapMessage::decodeBodyFile(*literal, std::string("quoted-printable"));
  ASSERT_TRUE(quoted);
  EXPECT_EQ(test::readFile(quoted->path()), "SGVsbG8s\r\nIHdvcm\r\nxkIQ=");

  // Through the client: a literal above the limit reaches its part as a file.
  ScopedGlobals globals;
  auto imap = Imap::create();
  auto feed = [&](const std::string& text) { imap->imapConnection_GotData(Bytes(text.begin(), text.end())); };
  // A text part, then a base64 PDF part, so BODY[2] below is the attachment.
  feed("* 1 FETCH (UID 7 BODY ((\"text\" \"plain\" NIL NIL NIL \"7bit\" 2 1)(\"application\" \"pdf\" NIL NIL NIL "
       "\"base64\" 9) \"mixed\"))\r\n");
  std::string big;
  while (big.size() < (2u << 20)) big += "QUJD\r\n";
  feed("* 1 FETCH (UID 7 BODY[2] {" + std::to_string(big.size()) + "}\r\n" + big + ")\r\n");
  auto part = imap->messageWithUid(7)->findAttachments().at(0);
  ASSERT_TRUE(part->dataFile());
  EXPECT_EQ(part->dataFile()->size(), big.size() / 6 * 3);
}

}  // namespace
}  // namespace quorlane
