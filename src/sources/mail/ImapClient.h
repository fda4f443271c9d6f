#pragma once
// What a screen that starts IMAP commands hears back. Each command completes
// with its own call; a failure calls imap_Error instead. Clients override the
// completions of the commands they start.

#include <string>

namespace quorlane {

class ImapClient {
 public:
  virtual ~ImapClient() = default;
  virtual void imap_LoginFinished() {}
  virtual void imap_ListFinished() {}
  virtual void imap_SelectFinished() {}
  virtual void imap_ExamineFinished() {}
  virtual void imap_FetchFinished() {}
  virtual void imap_UidFetchFinished() {}
  virtual void imap_NoopFinished() {}
  virtual void imap_LogoutFinished() {}
  // The server's or the connection's text; the default only leaves the log
  // line. Every client that waited for the failed commands hears it once,
  // and one failure is shown once: `show` is set for the client that asked
  // last (the screen just tapped), the others only end what they waited for.
  virtual void imap_Error(const std::string& /*text*/, bool /*show*/) {}
};

}  // namespace quorlane
