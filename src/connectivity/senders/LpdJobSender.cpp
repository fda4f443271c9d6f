#include "connectivity/senders/LpdJobSender.h"

#include <cstdio>
#include <memory>

#include "connectivity/network/SocketConnection.h"
#include "connectivity/network/SpoolConnection.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/net/PeerText.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {

constexpr const char* kControlFileName = "cfA001IOS";
constexpr const char* kDataFileName = "dfA001IOS";

std::vector<uint8_t> command(uint8_t code, const std::string& text) {
  std::vector<uint8_t> bytes{code};
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back('\n');
  return bytes;
}

}  // namespace

const std::string LpdJobSender::kControlFile = "HIOS\nPIOS\nJFROMIOS\nldfA001IOS\nUdfA001IOS\nNFROMIOS\n";

std::optional<std::vector<uint8_t>> LpdJobSender::receiveJobCommand(const std::string& queue) {
  // The name comes from the network; a line feed in it would end the command
  // early and let the rest pass for commands of its own.
  if (queue.empty() || queue.size() > kMaxQueueName) return std::nullopt;
  for (unsigned char c : queue) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  }
  return command(0x02, queue);
}

std::string LpdJobSender::queueName() const {
  // Printers found through DNS-SD carry the queue they advertise; their
  // resource path is the IPP one and names no queue. A printer added by its
  // address or found through SNMP names none, nor does one restored from an
  // archive that did not keep the queue, until discovery finds it again:
  // they get the queue every LPD server answers to.
  if (auto queue = printer()->lpdQueue(); queue && !queue->empty()) return *queue;
  return kDefaultQueue;
}

void LpdJobSender::openConnection(std::function<void()> opened) { dispatch::main(std::move(opened)); }

void LpdJobSender::performBackgroundPost(const gfx::Image& image) {
  if (!receiveJobCommand(queueName())) {
    setError("Check printer (error LPD 5.2)");
    return;
  }
  auto spool = std::make_shared<SpoolConnection>(Paths::temp() / "lpd.job");
  auto result = sendRawData(image, spool);
  spool->closeSpool();
  if (!result && spool->failure()) result = spool->failureTitle();
  if (!result && !stopRequested()) {
    auto connection = std::make_shared<SocketConnection>();
    setConnection(connection);
    connection->connectToAddress(printerAddress());
    result = sendUsingLPD(*spool);
    // A data file cut short by a reset is one the printer drops.
    endConnection(result.has_value());
  }
  spool->close();
  setError(result);
}

bool LpdJobSender::lpdWriteAndCheck(std::span<const uint8_t> bytes) {
  auto connection = this->connection();
  if (!connection || !connection->write(bytes)) return false;
  // The acknowledgement is due once the printer has read what it answers;
  // a slow one may still have much of a data file in the socket buffers.
  if (!connection->awaitTaken()) return false;
  return acknowledged(connection->read());
}

bool LpdJobSender::acknowledged(const std::optional<std::vector<uint8_t>>& answer) {
  if (answer && answer->size() == 1 && answer->front() == 0) return true;
  // Servers that refuse often say why in a line of text.
  if (answer && !answer->empty()) {
    QLOG_WARN("LPD: the printer answered \"{}\"",
              net::PeerText::clean(std::string_view(reinterpret_cast<const char*>(answer->data()), answer->size())));
  }
  return false;
}

std::optional<std::string> LpdJobSender::sendUsingLPD(SpoolConnection& spool) {
  if (!lpdWriteAndCheck(*receiveJobCommand(queueName()))) {
    return "Check printer (error LPD 5.2)";
  }
  if (!lpdWriteAndCheck(command(0x02, std::to_string(kControlFile.size()) + " " + kControlFileName))) {
    return "Check printer (error LPD 6.2)";
  }
  std::vector<uint8_t> controlFile(kControlFile.begin(), kControlFile.end());
  controlFile.push_back(0);
  if (!lpdWriteAndCheck(controlFile)) return "Check printer (error LPD 6.2d)";

  const std::string dataFailure = "Check printer (error LPD 6.3)";
  uint64_t length = spool.spoolSize();
  if (!lpdWriteAndCheck(command(0x03, std::to_string(length) + " " + kDataFileName))) return dataFailure;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(spool.spoolPath().c_str(), "rb"), &std::fclose);
  if (!file) return spool.failureTitle();
  std::vector<uint8_t> chunk(64 * 1024);
  uint64_t sent = 0;
  while (sent < length) {
    size_t n = std::fread(chunk.data(), 1, chunk.size(), file.get());
    if (n == 0) return spool.failureTitle();
    if (!connection()->write(std::span(chunk).first(n))) return dataFailure;
    sent += n;
  }
  // The zero byte ends the data file. Once the printer's TCP has taken it,
  // the printer has the whole job: it answers once it has read the file,
  // which may wait in its buffers while it prints earlier pages for
  // minutes. The answer is waited for as long as the printer is there; a
  // printer gone without one, or a Cancel meanwhile, leaves a job that may
  // still print.
  const uint8_t end[] = {0};
  auto connection = this->connection();
  if (!connection->write(end) || !connection->awaitTaken()) return dataFailure;
  setPageAtPrinter(true);
  auto answer = connection->awaitAnswer();
  if (!answer || answer->empty()) return localized(kUnconfirmedJob);
  setPageAtPrinter(false);
  if (!acknowledged(answer)) return dataFailure;
  return std::nullopt;
}

}  // namespace quorlane
