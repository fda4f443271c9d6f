#pragma once
// The print service's destination for the dialog tests: an IPP Everywhere
// printer (ippeveprinter, taking PDF) on a loopback port, started once for
// the test program and offered to the dialog through QUORLANE_PRINTER_URI.
// It keeps every document and answers what each job asked for.

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "integration/support/PeerProcess.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/PrintService.h"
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
  static std::vector<std::map<std::string, std::string>> jobs() {
    std::vector<std::map<std::string, std::string>> found;
    http_t* http = httpConnect2("127.0.0.1", pdfPrinter->peer()->port(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                5000, nullptr);
    if (!http) return found;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
    std::map<std::string, std::string> job;
    for (ipp_attribute_t* attr = response ? ippFirstAttribute(response) : nullptr; attr;
         attr = ippNextAttribute(response)) {
      if (!ippGetName(attr)) {
        if (!job.empty()) found.push_back(job);
        job.clear();
        continue;
      }
      if (ippGetGroupTag(attr) != IPP_TAG_JOB) continue;
      char value[256];
      ippAttributeString(attr, value, sizeof value);
      job[ippGetName(attr)] = value;
    }
    if (!job.empty()) found.push_back(job);
    ippDelete(response);
    std::erase_if(found, [](const auto& j) { return !j.count("job-id"); });
    httpClose(http);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return std::stoi(a.at("job-id")) < std::stoi(b.at("job-id")); });
    return found;
  }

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

}  // namespace quorlane::test
