// Peak memory of the mail client for replies at its in-memory bound (64
// MiB): one reply of a few million tiny values, one of 1 MiB literals that
// the model decodes into its parts, three of as many quoted values as a
// reply may hold (512 bytes each that the model drops, the same with an
// escape in each, 1 KiB each that it would keep as a part's parameters,
// which is refused), and two lines of one quoted string that fills the
// bound: a mailbox name and a message's header (refused: the header would
// be kept). Each arrives as the connection hands it on, in
// reads of 1 MiB; the figure is this process's resident peak above where it
// stood before the reply, which must stay within twice the bound whether
// the reply is taken or refused.
// One line per case:
//   scripts/netns-run.sh build/bench/bench-mail_memory

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "sources/mail/Imap.h"
#include "sources/mail/ImapResponseAssembler.h"

namespace {

using namespace quorlane;

constexpr size_t kBound = ImapResponseAssembler::Limits{}.maxInMemory;
constexpr size_t kLiteral = ImapResponseAssembler::Limits{}.literalToFile;

double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return 0;
}

// A FETCH whose body structure is a list of tiny numbers, just under the bound.
std::string tinyValues() {
  std::string head = "* 1 FETCH (UID 1 BODY (";
  std::string tail = "))\r\n";
  std::string reply = head;
  reply.reserve(kBound);
  while (reply.size() + 2 + tail.size() < kBound - 1024) reply += "1 ";
  return reply + tail;
}

// The structure of a message of `parts` plain parts, then a FETCH of every
// part's content as a literal of kLiteral bytes: just under the bound.
std::pair<std::string, std::string> literalParts(size_t parts) {
  std::string structure = "* 1 FETCH (UID 1 BODY (";
  for (size_t i = 0; i < parts; ++i) {
    structure += "(\"text\" \"plain\" NIL NIL NIL \"7bit\" " + std::to_string(kLiteral) + ")";
  }
  structure += " \"mixed\"))\r\n";
  std::string reply = "* 1 FETCH (UID 1";
  std::string content(kLiteral, 'a');
  for (size_t i = 1; i <= parts; ++i) {
    reply += " BODY[" + std::to_string(i) + "] {" + std::to_string(kLiteral) + "}\r\n";
    reply += content;
  }
  return {structure, reply + ")\r\n"};
}

// A FETCH whose envelope is a list of 512-byte quoted values, just under
// the bound and under the count of values a reply may hold; the model keeps
// none of them. `escaped`: each holds an escaped quote.
std::string quotedValues(bool escaped) {
  const std::string value = "\"" + std::string(escaped ? "\\\"" : "") + std::string(512, 'v') + "\" ";
  std::string reply = "* 1 FETCH (UID 1 ENVELOPE (";
  const std::string tail = "))\r\n";
  reply.reserve(kBound);
  while (reply.size() + value.size() + tail.size() < kBound - 1024) reply += value;
  return reply + tail;
}

// A FETCH whose one part has parameters of 1 KiB quoted values, the same
// way under both bounds; the model keeps every one.
std::string keptQuotedValues() {
  const std::string value(1024, 'v');
  std::string reply = "* 1 FETCH (UID 1 BODY (\"text\" \"plain\" (";
  const std::string tail = ") NIL NIL \"7bit\" 10))\r\n";
  reply.reserve(kBound);
  for (size_t i = 0; reply.size() + value.size() + 32 + tail.size() < kBound - 1024; ++i) {
    reply += "\"p" + std::to_string(i) + "\" \"" + value + "\" ";
  }
  return reply + tail;
}

// A line of one quoted string just under the bound between `head` and `tail`.
std::string quotedLine(std::string head, const std::string& tail) {
  head.append(kBound - 1024 - head.size() - tail.size(), 'n');
  return head + tail;
}

void feed(Imap& imap, const std::string& text) {
  constexpr size_t kRead = size_t{1} << 20;
  for (size_t at = 0; at < text.size(); at += kRead) {
    auto end = std::min(text.size(), at + kRead);
    imap.imapConnection_GotData(Bytes(text.begin() + static_cast<std::ptrdiff_t>(at),
                                      text.begin() + static_cast<std::ptrdiff_t>(end)));
  }
}

// Feeds `reply` after `before` and reports the peak above the idle size.
void measure(benchmark::State& state, const char* name, const std::string& before, const std::string& reply) {
  RunLoop::main();
  double peak = 0;
  bool taken = false;
  for (auto _ : state) {
    state.PauseTiming();
    auto imap = Imap::create();
    feed(*imap, before);
    // What earlier cases freed goes back to the system first: reused, it
    // would hide part of this case's peak.
    malloc_trim(0);
    double idle = statusMiB("VmRSS");
    // Resets the peak resident size to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    state.ResumeTiming();
    feed(*imap, reply);
    state.PauseTiming();
    peak = std::max(peak, statusMiB("VmHWM") - idle);
    // Whether the reply became a message or a mailbox or was refused.
    taken = !imap->messages().empty() || !imap->mailboxes().empty();
    imap.reset();
    state.ResumeTiming();
  }
  state.counters["peak_MiB_above_idle"] = peak;
  std::printf("imap reply %-26s %6.1f MiB %-8s peak +%6.1f MiB  (bound %zu MiB, at most %zu)\n", name,
              double(reply.size()) / (1 << 20), taken ? "taken," : "refused,", peak, kBound >> 20,
              (2 * kBound) >> 20);
}

void BM_ReplyOfTinyValues(benchmark::State& state) {
  // The text is made once, outside the measured stretch.
  static const std::string reply = tinyValues();
  measure(state, "of tiny values:", "", reply);
}
BENCHMARK(BM_ReplyOfTinyValues)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplyOfLiterals(benchmark::State& state) {
  static const auto [structure, reply] = literalParts(kBound / (kLiteral + 64) - 1);
  measure(state, "of 1 MiB literals:", structure, reply);
}
BENCHMARK(BM_ReplyOfLiterals)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplyOfQuotedValues(benchmark::State& state) {
  static const std::string reply = quotedValues(false);
  measure(state, "of 512 B quoted values:", "", reply);
}
BENCHMARK(BM_ReplyOfQuotedValues)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplyOfEscapedQuotedValues(benchmark::State& state) {
  static const std::string reply = quotedValues(true);
  measure(state, "of 512 B escaped values:", "", reply);
}
BENCHMARK(BM_ReplyOfEscapedQuotedValues)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReplyOfKeptQuotedValues(benchmark::State& state) {
  static const std::string reply = keptQuotedValues();
  measure(state, "of 1 KiB kept values:", "", reply);
}
BENCHMARK(BM_ReplyOfKeptQuotedValues)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OneQuotedListLine(benchmark::State& state) {
  static const std::string reply = quotedLine("* LIST (\\HasNoChildren) \"/\" \"", "\"\r\n");
  measure(state, "one quoted LIST line:", "", reply);
}
BENCHMARK(BM_OneQuotedListLine)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OneQuotedHeaderLine(benchmark::State& state) {
  static const std::string reply = quotedLine("* 1 FETCH (UID 1 RFC822.HEADER \"Subject: ", "\")\r\n");
  measure(state, "one quoted header line:", "", reply);
}
BENCHMARK(BM_OneQuotedHeaderLine)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
