#pragma once
// One command sent and not yet answered.

#include <memory>
#include <string>
#include <vector>

#include "sources/mail/ImapClient.h"
#include "sources/mail/ImapMailbox.h"

namespace quorlane {

class Imap;

struct ImapRequest {
  // The command's tag: A001, A002, ... A1000.
  std::string code;
  // Told when the command ends: the client that started it and those whose
  // same command joined it; none for commands the client issues itself.
  std::vector<std::shared_ptr<ImapClient>> clients;
  // Run on the client object when the tagged OK arrives.
  void (Imap::*action)(ImapRequest&) = nullptr;
  // The mailbox SELECT and EXAMINE open: the listed one, never a copy of a
  // name that may be as long as a reply.
  std::shared_ptr<const ImapMailbox> mailbox;
  // The words of a command that a later one may join (FETCH); SELECT is
  // told by its mailbox.
  std::string words;
  bool login = false;
};

}  // namespace quorlane
