#pragma once
// One message of the selected mailbox: its headers, its MIME structure and
// the content of the parts fetched so far. Fed with the items of FETCH
// responses; the screens read it to list, show and print mail.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "sources/mail/ImapBodypart.h"
#include "sources/mail/ImapFetchObject.h"

namespace quorlane {

// The items of one FETCH response by name: "UID", "BODY", "BODY[1.2]",
// "BODY[HEADER.FIELDS (DATE FROM SUBJECT)]".
using ImapItems = std::map<std::string, ImapFetchObject>;

class ImapMessage {
 public:
  // [display name, address]; the name is empty when the header gives none.
  using Sender = std::pair<std::string, std::string>;

  // 0 after a reconnection until the server names it again.
  uint32_t sequenceNumber() const { return sequenceNumber_; }
  void setSequenceNumber(uint32_t number) { sequenceNumber_ = number; }
  uint32_t uid() const { return uid_; }
  void setUid(uint32_t uid) { uid_ = uid; }
  const std::shared_ptr<ImapBodypart>& bodyStructure() const { return bodyStructure_; }
  // Lower-case header name to decoded value.
  const std::map<std::string, std::string>& headers() const { return headers_; }

  std::optional<std::string> subject() const { return header("subject"); }
  std::optional<std::string> from() const { return header("from"); }
  std::vector<Sender> fromAddresses() const;
  // The "date" header without a trailing comment; none when missing or not in
  // the form "Tue, 01 Dec 2026 10:00:00 +0100".
  std::optional<Date> date() const;

  void addImapContent(const ImapItems& items);
  // The most memory addImapContent takes to keep what it reads of `items`
  // (the strings of the headers, the structure and the parts' content it
  // copies, with what each costs beside its bytes), so a reply can be
  // refused before the copies are made.
  static size_t keptAtMost(const ImapItems& items);

  // The part to show and print, or null.
  std::shared_ptr<ImapBodypart> findContentPart() const;
  static std::shared_ptr<ImapBodypart> findContentPartInPart(const std::shared_ptr<ImapBodypart>& part);
  // The parts offered as attachments: the single parts of "mixed" parts
  // (and of what "signed" signs), at any depth, other than the message's
  // text, or a single-part message that is no text (a photo on its own).
  std::vector<std::shared_ptr<ImapBodypart>> findAttachments() const;
  // The IMAP section number of a part ("1", "1.2", "2"), or none.
  std::optional<std::string> codeForPart(const ImapBodypart* part) const;
  static std::optional<std::string> codeForPart(const ImapBodypart* part, const ImapBodypart& container);

  // Steps of addImapContent, callable on their own.
  void readHeaders(std::string_view bytes);
  static std::string processHeaderValue(std::string_view value);
  static Bytes decodeBodyData(std::string_view bytes, const std::optional<std::string>& encoding);
  // The same for a literal that arrived in a file, into a new file; none
  // when it cannot be written or is not in its encoding.
  static std::shared_ptr<MailTempFile> decodeBodyFile(const MailTempFile& literal,
                                                      const std::optional<std::string>& encoding);
  void checkDataForPart(const std::shared_ptr<ImapBodypart>& part, const ImapItems& items);

 private:
  std::optional<std::string> header(const std::string& name) const;

  uint32_t sequenceNumber_ = 0;
  uint32_t uid_ = 0;
  std::shared_ptr<ImapBodypart> bodyStructure_;
  std::map<std::string, std::string> headers_;
};

}  // namespace quorlane
