// Opening big documents, each beside the tool a user would otherwise run:
//   - a PDF of about 300 MB (uncompressed grey pictures, one a page) opened as
//     the preview opens it, in this process, beside `pdfinfo` reading the same
//     file as a whole process: seconds and resident peak (ours above what the
//     process held before, pdfinfo's whole), and the ratio of the times;
//   - plain text at the size bound for text files, laid out into A4 pages at
//     300 dpi as the preview does: seconds to the page count and to the first
//     page drawn, and the resident peak above where it stood.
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

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

using bench::resetResidentPeak;
using bench::runMeasured;
using bench::statusKiB;
double secondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// A PDF of about `bytes` bytes: each page one uncompressed 2048 x 2048 grey
// picture (4 MiB), with a cross-reference table as a writer makes it.
void writeBigPdf(const fs::path& path, uintmax_t bytes) {
  constexpr int kSide = 2048;
  const int pages = std::max(1, int(bytes / (uintmax_t(kSide) * kSide)));
  std::ofstream out(path, std::ios::binary);
  std::vector<long> offsets(size_t(3 + pages * 3), 0);
  auto object = [&](int number) { offsets[size_t(number)] = long(out.tellp()); };
  out << "%PDF-1.4\n";
  object(1);
  out << "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  object(2);
  out << "2 0 obj\n<< /Type /Pages /Count " << pages << " /Kids [";
  for (int i = 0; i < pages; ++i) out << " " << 3 + i * 3 << " 0 R";
  out << " ] >>\nendobj\n";
  std::vector<char> pixels(size_t(kSide) * kSide);
  const std::string content = "q 595 0 0 842 0 0 cm /Im Do Q";
  for (int i = 0; i < pages; ++i) {
    const int page = 3 + i * 3;
    object(page);
    out << page << " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " << page + 1
        << " 0 R /Resources << /XObject << /Im " << page + 2 << " 0 R >> >> >>\nendobj\n";
    object(page + 1);
    out << page + 1 << " 0 obj\n<< /Length " << content.size() << " >>\nstream\n" << content << "\nendstream\nendobj\n";
    object(page + 2);
    for (size_t p = 0; p < pixels.size(); ++p) pixels[p] = char((p * 7 + size_t(i) * 13) & 0xff);
    out << page + 2 << " 0 obj\n<< /Type /XObject /Subtype /Image /Width " << kSide << " /Height " << kSide
        << " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " << pixels.size() << " >>\nstream\n";
    out.write(pixels.data(), std::streamsize(pixels.size()));
    out << "\nendstream\nendobj\n";
  }
  const long xref = long(out.tellp());
  out << "xref\n0 " << offsets.size() << "\n0000000000 65535 f \n";
  char entry[32];
  for (size_t n = 1; n < offsets.size(); ++n) {
    std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", offsets[n]);
    out << entry;
  }
  out << "trailer\n<< /Size " << offsets.size() << " /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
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

void textCase(size_t bytes) {
  test::SelectedPrinter printer(300);
  const gfx::Size a4{2480, 3508};
  const gfx::Rect rect{0, 0, a4.width, a4.height};
  std::string text = proseOf(bytes);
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
  std::printf("text %.0f MiB: %lld pages counted in %.2f s, first page drawn at %.2f s, peak +%.1f MiB\n",
              double(bytes) / (1 << 20), static_cast<long long>(pages), counted, first, (peak - before) / 1024.0);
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
  textCase(kibibytes ? size_t(std::atol(kibibytes)) << 10 : TextPageProvider::kMaxFileBytes);
  fs::remove_all(dir);
  return 0;
}
