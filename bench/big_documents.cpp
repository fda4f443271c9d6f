// Opening big documents, each beside the tool a user would otherwise run:
//   - a PDF of about 300 MB (uncompressed grey pictures, one a page) opened as
//     the preview opens it, in this process, beside `pdfinfo` reading the same
//     file as a whole process: seconds and resident peak (ours above what the
//     process held before, pdfinfo's whole), and the ratio of the times;
//   - plain text at the size bound for text files, laid out into A4 pages at
//     300 dpi as the preview does: seconds to the page count and to the first
//     page drawn, and the resident peak above where it stood; once in lines
//     and once as the same text on one line.
// The generated files are removed. Run it inside the private namespace:
//   scripts/netns-run.sh build/bench/bench-big_documents
// QUORLANE_BIG_PDF_MB sets the PDF's size in MB (default 300),
// QUORLANE_BIG_TEXT_KIB the text's size in KiB (default the bound).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ResidentMemory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/TextPageProvider.h"
#include "printing/providers/ProviderTestSupport.h"
#include "support/BigPdf.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

using bench::resetResidentPeak;
using test::writeBigPdf;
using bench::runMeasured;
using bench::statusKiB;
double secondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void openPdfCase(const fs::path& dir, uintmax_t megabytes) {
  const fs::path small = dir / "small.pdf", big = dir / "big.pdf";
  writeBigPdf(small, 1);
  writeBigPdf(big, megabytes * 1000 * 1000);
  // The libraries and fonts a first document loads count as idle.
  {
    PDFPageProvider warm(small);
    warm.setDeleteFileOnClose(false);
    warm.open();
  }
  const long before = statusKiB("VmRSS:");
  resetResidentPeak();
  const auto start = SteadyClock::now();
  double ours = 0;
  uint64_t pages = 0;
  {
    PDFPageProvider provider(big);
    provider.setDeleteFileOnClose(false);
    const bool opened = !provider.open();
    ours = secondsSince(start);
    pages = opened ? provider.pageCount() : 0;
  }
  const long peak = statusKiB("VmHWM:");
  double theirs = 0;
  long theirPeak = 0;
  const bool ok = runMeasured({"pdfinfo", big.string()}, theirs, theirPeak);
  std::printf("open pdf-%juMB: quorlane %.3f s, peak %.1f MiB; ", megabytes, ours, (peak - before) / 1024.0);
  if (ok) {
    std::printf("pdfinfo %.3f s, peak %.1f MiB, ratio %.2f (%ju pages)\n", theirs, theirPeak / 1024.0, ours / theirs,
                uintmax_t(pages));
  } else {
    std::printf("pdfinfo skipped (not installed or failed) (%ju pages)\n", uintmax_t(pages));
  }
  fs::remove(small);
  fs::remove(big);
}

// Text as people write it: lines of about 70 characters, a blank line now and then.
std::string proseOf(size_t bytes) {
  static const std::string words[] = {"the", "printer", "paper", "quietly", "arrives", "with", "margins", "of",
                                      "every", "page", "and", "a", "long", "evening", "under", "lamps"};
  std::string text;
  text.reserve(bytes);
  size_t line = 0, n = 0;
  while (text.size() < bytes) {
    const std::string& word = words[(n * 7 + n / 5) % 16];
    ++n;
    text += word;
    line += word.size() + 1;
    if (line > 70) {
      text += (n % 97 == 0) ? "\n\n" : "\n";
      line = 0;
    } else {
      text += ' ';
    }
  }
  text.resize(bytes);
  return text;
}

void textCase(size_t bytes, bool oneLine) {
  test::SelectedPrinter printer(300);
  const gfx::Size a4{2480, 3508};
  const gfx::Rect rect{0, 0, a4.width, a4.height};
  std::string text = proseOf(bytes);
  if (oneLine) std::replace(text.begin(), text.end(), '\n', ' ');
  const long before = statusKiB("VmRSS:");
  resetResidentPeak();
  const auto start = SteadyClock::now();
  TextPageProvider provider(TextPageProvider::paragraphsOf(std::move(text)));
  provider.start();
  const int64_t pages = provider.pageCountInRect(rect);
  const double counted = secondsSince(start);
  auto context = gfx::BitmapContext::create(a4, 1.0);
  provider.preparePage(1, [] {});
  provider.drawPreparedPageInRect(*context, rect);
  const double first = secondsSince(start);
  const long peak = statusKiB("VmHWM:");
  std::printf("text %.1f MiB %s: %lld pages counted in %.2f s, first page drawn at %.2f s, peak +%.1f MiB\n",
              double(bytes) / (1 << 20), oneLine ? "on one line" : "in lines", static_cast<long long>(pages), counted,
              first, (peak - before) / 1024.0);
}

}  // namespace
}  // namespace quorlane

int main() {
  using namespace quorlane;
  RunLoop::main();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* megabytes = std::getenv("QUORLANE_BIG_PDF_MB");
  auto dir = fs::temp_directory_path() / ("quorlane-big-documents-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  openPdfCase(dir, megabytes ? uintmax_t(std::atol(megabytes)) : 300);
  const char* kibibytes = std::getenv("QUORLANE_BIG_TEXT_KIB");
  const size_t textBytes = kibibytes ? size_t(std::atol(kibibytes)) << 10 : TextPageProvider::kMaxFileBytes;
  textCase(textBytes, false);
  textCase(textBytes, true);
  fs::remove_all(dir);
  return 0;
}
