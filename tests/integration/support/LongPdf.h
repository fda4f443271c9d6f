#pragma once
// A long PDF that is cheap to write and to read: every page the same few
// bars, so what a long job costs is the job's own work, not the document's.

#include <filesystem>

#include "platform/graphics/PdfContext.h"

namespace quorlane::test {

// `pages` A4 pages; false when the file cannot be written.
inline bool writeLongPdf(const std::filesystem::path& path, int pages) {
  auto pdf = gfx::PdfContext::create(path);
  if (!pdf) return false;
  for (int page = 0; page < pages; ++page) {
    pdf->beginPage({595, 842});
    pdf->fillRect({60, 80, 200, 40}, gfx::Color::black());
    pdf->fillRect({60, 160, 400, 20}, gfx::Color::black());
    pdf->endPage();
  }
  return pdf->finish();
}

}  // namespace quorlane::test
