#include "support/TestDocuments.h"

#include "platform/graphics/PdfContext.h"

namespace quorlane::test {

bool writeBarsPdf(const std::filesystem::path& path, int pages) {
  auto pdf = gfx::PdfContext::create(path);
  if (!pdf) return false;
  for (int i = 0; i < pages; ++i) {
    pdf->beginPage({595, 842});
    pdf->fillRect({100, 100, 200.0 + 50 * i, 300}, gfx::Color::black());
    pdf->endPage();
  }
  return pdf->finish();
}

}  // namespace quorlane::test
