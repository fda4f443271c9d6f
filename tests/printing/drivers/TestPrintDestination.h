#pragma once
// The print service's destination for the dialog tests: an IPP Everywhere
// printer (ippeveprinter, taking PDF) on a loopback port, started once for
// the test program and offered to the dialog through QUORLANE_PRINTER_URI.
// It keeps every document and answers what each job asked for.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "integration/support/IppJobs.h"
#include "integration/support/PeerProcess.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/PrintService.h"
#include "support/InProcessApp.h"
#include "support/TempDir.h"

namespace quorlane::test {

inline PeerEnvironment* const pdfPrinter = PeerEnvironment::add("ippeveprinter.sh", {"application/pdf"});

class TestPrintDestination {
 public:
  TestPrintDestination()
      : env_(ui::PrintService::kPrinterUriVariable, pdfPrinter->peer() ? uri() : std::string("ipp://127.0.0.1:1/")) {}

  static bool available() { return pdfPrinter->peer() != nullptr; }
  static std::string error() { return pdfPrinter->error(); }
  static std::string uri() { return "ipp://" + pdfPrinter->peer()->address() + "/ipp/print"; }
  // The name the dialog lists it by.
  static std::string name() { return pdfPrinter->peer()->address() + "/ipp/print"; }

  // The documents the printer kept, oldest first.
  static std::vector<std::filesystem::path> documents() {
    std::vector<std::filesystem::path> pdfs;
    for (auto& file : pdfPrinter->peer()->files("jobs")) {
      if (file.extension() == ".pdf") pdfs.push_back(file);
    }
    return pdfs;
  }

  // The job template attributes of every job, oldest first.
  static std::vector<std::map<std::string, std::string>> jobs() { return ippJobs(*pdfPrinter->peer()); }

 private:
  ScopedEnv env_;
};

// Runs the main loop until `done` or 10 s of real time: the printer is a
// real process.
inline bool waitFor(const std::function<bool()>& done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    RunLoop::main().runPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Runs the main loop until the print dialog shows a sheet with a button
// `title`, for up to 10 s: the dialog looks for its destinations and their
// papers on a worker.
inline bool dialogShows(ui::HeadlessDriver& driver, const std::string& title) {
  return waitFor([&] { return alertOffers(driver, title); });
}

}  // namespace quorlane::test
