#pragma once
// One command sent and not yet answered.

#include <memory>
#include <string>

#include "sources/mail/ImapClient.h"
#include "sources/mail/ImapMailbox.h"

namespace quorlane {

class Imap;

struct ImapRequest {
  // The command's tag: A001, A002, ... A1000.
  std::string code;
  // Told when the command ends; none for commands the client issues itself.
  std::shared_ptr<ImapClient> client;
  // Run on the client object when the tagged OK arrives.
  void (Imap::*action)(ImapRequest&) = nullptr;
  // The mailbox SELECT and EXAMINE open: the listed one, never a copy of a
  // name that may be as long as a reply.
  std::shared_ptr<const ImapMailbox> mailbox;
  bool login = false;
};

}  // namespace quorlane
