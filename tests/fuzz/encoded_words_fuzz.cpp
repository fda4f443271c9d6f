// Feeds arbitrary header values to the decoding of encoded words
// ("=?charset?B|Q?text?="): any charset name, either encoding, any bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sources/mail/ImapEncoding.h"
#include "sources/mail/ImapMessage.h"
#include "sources/mail/MailText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view value(reinterpret_cast<const char*>(data), size);
  auto text = quorlane::ImapMessage::processHeaderValue(value);
  // Whatever the words held, the result is text the screens can show.
  if (!quorlane::MailText::isValidUtf8(text)) std::abort();
  auto lossy = quorlane::ImapEncoding::decodeLossy({data, size});
  if (!quorlane::MailText::isValidUtf8(lossy)) std::abort();
  return 0;
}
