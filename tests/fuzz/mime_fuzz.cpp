// Feeds arbitrary text to the mail model's decoders: header blocks with
// encoded words, senders and dates, transfer encodings, character sets and
// mailbox names.
#include <cstdint>
#include <string_view>

#include "sources/mail/ImapEncoding.h"
#include "sources/mail/ImapMailbox.h"
#include "sources/mail/ImapMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quorlane::ImapMessage message;
  message.readHeaders(text);
  message.fromAddresses();
  message.date();
  quorlane::ImapMessage::decodeBodyData(text, "base64");
  quorlane::ImapMessage::decodeBodyData(text, "quoted-printable");
  quorlane::ImapMailbox::decodeName(text);
  // A charset name up to the first blank, then bytes in it.
  auto blank = text.find(' ');
  if (blank != std::string_view::npos) {
    auto encoding = quorlane::ImapEncoding::encodingFromName(text.substr(0, blank));
    quorlane::ImapEncoding::decode(text.substr(blank + 1), encoding);
  }
  return 0;
}
