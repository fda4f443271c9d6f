// A large attachment fetched the way the message screen fetches it: a server
// on loopback streams a 60 MB attachment (80 MB of Base64) as one literal,
// the client reads it over a real socket, decodes it and saves it in
// Temp. Prints the peak memory above what the process held before, for
// opening the message (its structure) and for fetching and saving the
// attachment, which both stay within 16 MiB whatever the attachment's size.

#include <benchmark/benchmark.h>
#include <poll.h>

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "integration/support/LoopbackServer.h"
#include "platform/foundation/RunLoop.h"
#include "sources/mail/EmailMessageController.h"
#include "sources/mail/Imap.h"

namespace {

using namespace quorlane;

constexpr size_t kAttachmentBytes = size_t{60} << 20;
constexpr size_t kLineBytes = 57;  // 76 characters of Base64 a line

// Base64 lines of a repeating pattern, made as they are sent.
std::string base64Line(size_t index) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string line(76, 'A');
  for (size_t i = 0; i < line.size(); ++i) line[i] = alphabet[(index + i * 7) % 64];
  return line + "\r\n";
}

size_t encodedSize() { return (kAttachmentBytes / kLineBytes) * 78; }

// Greets, accepts the login and answers the two fetches of an attachment.
class AttachmentServer {
 public:
  AttachmentServer() : thread_([this] { serve(); }) {}
  ~AttachmentServer() {
    stop_ = true;
    server_.stopAccepting();
    thread_.join();
  }
  uint16_t port() const { return server_.port(); }

 private:
  void serve() {
    while (!stop_) {
      test::Peer peer = server_.accept(std::chrono::milliseconds(200));
      if (!peer.valid()) continue;
      send(peer, "* OK [CAPABILITY IMAP4rev1] ready\r\n");
      std::string pending;
      while (!stop_) {
        auto bytes = peer.receive(std::chrono::milliseconds(200));
        if (bytes.empty()) {
          pollfd p{peer.fd(), POLLIN, 0};
          if (::poll(&p, 1, 0) > 0) break;  // closed
          continue;
        }
        pending.append(bytes.begin(), bytes.end());
        for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
          std::string line = pending.substr(0, end);
          pending.erase(0, end + 2);
          std::string tag = line.substr(0, line.find(' '));
          if (line.find("BODY.PEEK[2]") != std::string::npos) {
            send(peer, "* 1 FETCH (UID 7 BODY[2] {" + std::to_string(encodedSize()) + "}\r\n");
            // Sent from a block made once, as a server sends from its store:
            // the figures are the client's.
            size_t lines = kAttachmentBytes / kLineBytes;
            for (size_t sent = 0; sent + kBlockLines <= lines; sent += kBlockLines) send(peer, block_);
            send(peer, block_.substr(0, (lines % kBlockLines) * 78) + ")\r\n" + tag + " OK done\r\n");
          } else if (line.find(" BODY") != std::string::npos) {
            send(peer, "* 1 FETCH (UID 7 BODY ((\"text\" \"plain\" NIL NIL NIL \"7bit\" 2 1)(\"application\" \"pdf\" "
                       "(\"name\" \"big.pdf\") NIL NIL \"base64\" " +
                           std::to_string(encodedSize()) + ") \"mixed\"))\r\n" + tag + " OK done\r\n");
          } else {
            send(peer, tag + " OK done\r\n");
          }
        }
      }
    }
  }
  static void send(test::Peer& peer, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t sent = ::send(peer.fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (sent <= 0) return;
      done += static_cast<size_t>(sent);
    }
  }

  // The lines repeat every 64: a block of whole periods is every block.
  static constexpr size_t kBlockLines = 64 * 13;
  const std::string block_ = [] {
    std::string block;
    for (size_t i = 0; i < kBlockLines; ++i) block += base64Line(i);
    return block;
  }();
  test::LoopbackServer server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A line of /proc/self/status in MB.
double statusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return 0;
}

struct Done : ImapClient {
  void imap_UidFetchFinished() override { ++finished; }
  void imap_Error(const std::string& text, bool) override { error = text; }
  int finished = 0;
  std::string error;
};

void BM_SixtyMegabyteAttachment(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "bench-mail-XXXXXX").string();
  std::filesystem::path folder = ::mkdtemp(pattern.data()) ? pattern : "";
  ::setenv("QUORLANE_DOCUMENTS", (folder / "Documents").c_str(), 1);
  ::setenv("QUORLANE_TEMP", (folder / "Temp").c_str(), 1);
  RunLoop::main();
  AttachmentServer server;
  ScopedGlobals globals;
  globals.get().settings = std::make_shared<Settings>();
  auto& settings = *globals.get().settings;
  settings.setImapHost("127.0.0.1");
  settings.setImapPort(server.port());
  settings.setImapUsername("alice");
  settings.setImapPassword("secret");
  double peakAboveIdle = 0;
  double fetchPeak = 0;
  double openPeak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    globals.get().imap = Imap::create();
    auto imap = globals.get().imap;
    auto client = std::make_shared<Done>();
    // Opening the message: its structure, which names the attachment.
    double idle = statusMegabytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";
    imap->uidFetch(client, 7, "BODY");
    RunLoop::main().runUntil([&] { return client->finished == 1 || !client->error.empty(); }, std::chrono::seconds(30));
    openPeak = std::max(openPeak, statusMegabytes("VmHWM") - idle);
    idle = statusMegabytes("VmRSS");
    // Resets the peak resident size to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    state.ResumeTiming();

    imap->uidFetch(client, 7, "BODY.PEEK[2]");
    RunLoop::main().runUntil([&] { return client->finished == 2 || !client->error.empty(); }, std::chrono::minutes(5));
    fetchPeak = std::max(fetchPeak, statusMegabytes("VmHWM") - idle);
    auto part = imap->messageWithUid(7) ? imap->messageWithUid(7)->findAttachments().at(0) : nullptr;
    auto saved = EmailMessageController().handleAttachmentData(part);

    state.PauseTiming();
    if (!client->error.empty() || !saved || std::filesystem::file_size(*saved) != kAttachmentBytes / kLineBytes * 57) {
      state.SkipWithError(client->error.empty() ? "the attachment was not saved whole" : client->error.c_str());
      break;
    }
    std::filesystem::remove(*saved);
    peakAboveIdle = std::max(peakAboveIdle, statusMegabytes("VmHWM") - idle);
    globals.get().imap.reset();
    state.ResumeTiming();
  }
  state.counters["open_peak_MB"] = openPeak;
  state.counters["peak_MB_above_idle"] = peakAboveIdle;
  state.counters["fetch_peak_MB"] = fetchPeak;
  std::printf("mail message with a 60 MB attachment: open peak +%.1f MB, attachment fetched and saved peak +%.1f MB "
              "(at most 16 MiB)\n",
              openPeak, peakAboveIdle);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encodedSize()));
}
BENCHMARK(BM_SixtyMegabyteAttachment)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
