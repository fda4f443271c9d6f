#pragma once
// The sender of printers found by BJNP discovery: the raw sender over a BJNP
// session. The session opens on a worker thread, so the main loop runs and a
// Cancel ends the job while the printer keeps it waiting; a job whose
// session does not open fails before its first page.

#include "connectivity/senders/WiFiJobSender.h"

namespace quorlane {

class BJNPJobSender : public WiFiJobSender {
 protected:
  const char* className() const override { return "BJNPJobSender"; }
  void openConnection(std::function<void()> opened) override;
};

}  // namespace quorlane
