// The mail client's response parser and the model's transfer decodings at
// the sizes a mailbox brings: thousands of header responses, one large
// attachment literal arriving in small reads, and a 25 MB attachment's
// Base64 and quoted-printable text.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/util/Base64.h"
#include "platform/foundation/RunLoop.h"
#include "sources/mail/Imap.h"
#include "sources/mail/ImapMessage.h"

namespace {

using namespace quorlane;


// Builds `count` untagged FETCH responses numbered from 1. Each carries its header as a literal
// whose `{n}` prefix is the header's byte length, so the parser must read by count rather than by
// line ends.
std::string headerResponses(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    std::string header = "Date: Tue, 01 Dec 2026 10:00:00 +0100\r\nFrom: Sender " + std::to_string(i) +
                         " <s@example.org>\r\nSubject: =?UTF-8?Q?Message_" + std::to_string(i) + "?=\r\n\r\n";
    out += "* " + std::to_string(i) + " FETCH (UID " + std::to_string(i) +
           " BODY[HEADER.FIELDS (DATE FROM SUBJECT)] {" + std::to_string(header.size()) + "}\r\n" + header + ")\r\n";
  }
  return out;
}

// A single FETCH whose literal is `bytes` copies of 'A', followed by the closing ")\r\n".
std::string literalResponse(size_t bytes) {
  std::string out = "* 1 FETCH (UID 1 BODY[2] {" + std::to_string(bytes) + "}\r\n";
  out.append(bytes, 'A');
  return out + ")\r\n";
}

// Feeds `text` to a fresh client in reads of `chunk` bytes (0: one read).
void feed(const std::string& text, size_t chunk) {
  RunLoop::main();
  auto imap = Imap::create();
  // A chunk of 0 becomes the whole text's size, so the loop makes one read. Empty text makes no
  // reads.
  if (chunk == 0) chunk = text.size();
  for (size_t at = 0; at < text.size(); at += chunk) {
    auto end = std::min(text.size(), at + chunk);
    imap->imapConnection_GotData(Bytes(text.begin() + static_cast<std::ptrdiff_t>(at),
                                       text.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  // Reading the message count keeps the parse's result observed by the benchmark.
  benchmark::DoNotOptimize(imap->messages().size());
}

void BM_HeaderFetches(benchmark::State& state) {
  auto text = headerResponses(5000);
  // Arg 0 feeds everything in one read; Arg 1024 splits responses and literals across 1 KiB reads.
  for (auto _ : state) feed(text, static_cast<size_t>(state.range(0)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_HeaderFetches)->Arg(0)->Arg(1024)->Unit(benchmark::kMillisecond);

// Time grows with the literal's size, not with its square.
void BM_LargeLiteralInSmallReads(benchmark::State& state) {
  // The argument is in MiB: Arg 5 gives a literal of 5 << 20 = 5,242,880 bytes.
  auto text = literalResponse(static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) feed(text, 1024);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // N is the MiB count, so the oN fit runs over 5, 10 and 20.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LargeLiteralInSmallReads)->Arg(5)->Arg(10)->Arg(20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

Bytes attachmentBytes() {
  // 25 << 20 = 26,214,400 bytes. The fixed seed makes every run decode the same data.
  Bytes bytes(25u << 20);
  std::mt19937 random(7);
  for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

void BM_Base64Attachment(benchmark::State& state) {
  auto encoded = *Base64::encodeBase64WithData(attachmentBytes());
  std::string wrapped;
  // Wraps the encoding in 76-character CRLF lines; the last piece may be shorter.
  for (size_t at = 0; at < encoded.size(); at += 76) wrapped += encoded.substr(at, 76) + "\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(ImapMessage::decodeBodyData(wrapped, "base64"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wrapped.size()));
}
BENCHMARK(BM_Base64Attachment)->Unit(benchmark::kMillisecond);

void BM_QuotedPrintableAttachment(benchmark::State& state) {
  auto bytes = attachmentBytes();
  std::string text;
  static const char* kHex = "0123456789ABCDEF";
  size_t line = 0;
  for (auto byte : bytes) {
    // Printable ASCII other than '=' passes as is. Every other byte, space included, becomes =XX;
    // for example 0x0A becomes "=0A".
    if (byte >= 33 && byte <= 126 && byte != '=') {
      text.push_back(static_cast<char>(byte));
      ++line;
    } else {
      text += {'=', kHex[byte >> 4], kHex[byte & 15]};
      line += 3;
    }
    // Starting at 72, an escape takes the line to 75, so it breaks; with the soft break's '=' the
    // line is 76 characters.
    if (line >= 73) {
      text += "=\r\n";
      line = 0;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(ImapMessage::decodeBodyData(text, "quoted-printable"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_QuotedPrintableAttachment)->Unit(benchmark::kMillisecond);

}  // namespace
