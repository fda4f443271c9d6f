/*
 * Opens a BJNP connection for a job by connecting on a background queue, then returning to the
 * main queue to judge the session and call the completion.
 */
#include "connectivity/senders/BJNPJobSender.h"

#include "connectivity/network/BJNPSocketConnection.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

void BJNPJobSender::openConnection(std::function<void()> opened) {
  QLOG_DEBUG("BJNP open connection.");
  auto connection = std::make_shared<BJNPSocketConnection>();
  setConnection(connection);
  // If the sender has already failed, no connect is tried, yet opened still runs on the main
  // queue.
  if (error()) {
    dispatch::main(std::move(opened));
    return;
  }
  auto self = std::static_pointer_cast<BJNPJobSender>(shared_from_this());
  dispatch::global([self, connection, address = printerAddress(), opened = std::move(opened)]() mutable {
    connection->connectToAddress(address);
    dispatch::main([self, connection, opened = std::move(opened)] {
      // A session id of zero means no session; its failure title becomes the job's error unless
      // the job was stopped or had already failed.
      if (connection->session_id() == 0 && !self->stopRequested() && !self->error()) {
        self->setError(connection->failureTitle());
      }
      opened();
    });
  });
}

}  // namespace quorlane
