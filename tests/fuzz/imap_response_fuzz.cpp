// Feeds arbitrary server bytes to the mail client's response parser, split
// into reads at places the input chooses, as a connection delivers them.
// Inputs reach 1 MB (seeds/imap-response.options): deep nesting and large
// literals need room.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "sources/mail/Imap.h"

// Literals that go to files go to a folder of the fuzzer's own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "fuzz-imap-XXXXXX").string();
  if (::mkdtemp(folder.data())) ::setenv("QUORLANE_TEMP", folder.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorlane::RunLoop::main();
  if (size < 1) return 0;
  // The first byte sets the read size, so lines and literals split anywhere.
  size_t chunk = data[0] % 64 + 1;
  auto imap = quorlane::Imap::create();
  for (size_t at = 1; at < size; at += chunk) {
    size_t end = std::min(size, at + chunk);
    imap->imapConnection_GotData(quorlane::Bytes(data + at, data + end));
  }
  // Whatever was understood must hold together.
  uint32_t previous = 0;
  for (const auto& message : imap->messages()) {
    if (message->uid() < previous) std::abort();
    previous = message->uid();
    message->findContentPart();
    for (const auto& part : message->findAttachments()) message->codeForPart(part.get());
    message->fromAddresses();
    message->date();
  }
  for (const auto& mailbox : imap->mailboxes()) quorlane::ImapMailbox::decodeName(mailbox->name());
  return 0;
}
