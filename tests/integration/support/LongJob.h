#pragma once
// What long print jobs are made of: a long PDF that is cheap to write and to
// read (every page the same few bars, so what a job costs is the job's own
// work, not the document's) and a raw PCL printer to send it to.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/graphics/PdfContext.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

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

// The "Generic PCL 5e" driver of `gutenprint` on a printer that takes raw
// jobs at `address`, on A4 at `dpi`; null when the driver refuses it.
inline std::shared_ptr<HXPrinter> longJobPrinter(const std::string& address, HXDriverLibrary& gutenprint, int dpi) {
  const auto driverName = HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, "pcl-g_5e", "Generic PCL 5e");
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setProtocol("_pdl-datastream._tcp.");
  printer->setAddress(address);
  printer->setTitle("Long job printer");
  printer->setOnline(true);
  printer->setProfile(std::make_shared<HXProfile>());
  printer->setDriver(driverName);
  printer->profile()->setDriver(driverName);
  if (!gutenprint.setDriverDetails(*printer)) return nullptr;
  for (const auto& paper : printer->papers()) {
    if (paper->title() == "A4") printer->profile()->setPaper(paper);
  }
  printer->setDpi(dpi);
  return printer;
}

}  // namespace quorlane::test
