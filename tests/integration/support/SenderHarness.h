#pragma once
// What a job sender needs around it in a test: a print manager that renders
// plain pages and records how the job went, a driver library that turns each
// page into a small, checkable byte stream, and a selected printer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/Globals.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/manager/JobSender.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane::test {

// A page of `width` x `height` pixels whose every pixel is `argb`
// (0xAARRGGBB); page n of a job gets the shade n.
inline gfx::Image solidPage(int width, int height, uint32_t argb) {
  auto image = gfx::Image::create(width, height);
  auto* data = image.mutableData();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * image.stride());
    for (int x = 0; x < width; ++x) row[x] = argb;
  }
  image.markDirty();
  return image;
}

inline uint32_t pageShade(int64_t page) {
  auto v = static_cast<uint32_t>(page * 40) & 0xFF;
  return 0xFF000000u | (v << 16) | (v << 8) | v;
}

class TestPrintManager : public PrintManager {
 public:
  using Request = std::tuple<int64_t, int64_t, int64_t, int64_t>;

  int width = 8;
  int height = 4;
  // Every page in this colour instead of its own shade.
  std::optional<uint32_t> pageColor;
  // The pages of a real document instead of plain ones; page n is entry n - 1.
  std::vector<gfx::Image> documentPages;
  // Pages (1-based) answered with no image.
  std::set<int64_t> missingPages;
  // Called with every request before it is answered; may call stop.
  std::function<void(const Request&)> onRequest;

  std::vector<Request> requests;
  std::vector<std::string> statusTexts;
  int ends = 0;
  std::optional<std::string> failure;

  void jobSender_ImageAsyncForPage(int64_t page, int64_t pageCount, int64_t copy, int64_t copyCount,
                                   ImageCompletion completion) override {
    EXPECT_TRUE(isMainThread());
    requests.emplace_back(page, pageCount, copy, copyCount);
    if (onRequest) onRequest(requests.back());
    if (missingPages.count(page)) {
      completion(gfx::Image());
    } else if (!documentPages.empty()) {
      completion(documentPages.at(static_cast<size_t>(page - 1)));
    } else {
      completion(solidPage(width, height, pageColor.value_or(pageShade(page))));
    }
  }
  void jobSender_Finished() override {
    EXPECT_TRUE(isMainThread());
    ++ends;
  }
  void jobSender_FailedWithError(const std::string& message) override {
    EXPECT_TRUE(isMainThread());
    ++ends;
    failure = message;
  }
  void setStatusText(const std::string& text) override { statusTexts.push_back(text); }

  // Turns the run loop until the job has ended, for up to `limit`.
  bool waitForEnd(std::chrono::seconds limit = std::chrono::seconds(20)) {
    return RunLoop::main().runUntil([this] { return ends > 0; }, limit);
  }
};

// Starts `sender` as the print manager does: on a snapshot of the selected
// printer, reporting to the print manager in use.
inline void startJob(JobSender& sender, int64_t pages) {
  auto printer = globals().currentPrinter;
  sender.startJob(pages, printer ? printer->snapshot() : nullptr, globals().printManager);
}

// Writes, per page: `prefix`, "PAGE w h\n", then every row in RGB, then
// "END\n"; with a grey colour mode one byte per pixel instead.
class TestDriverLibrary : public HXDriverLibrary {
 public:
  std::string prefix;
  int32_t colorMode = 2;
  bool fails = false;                   // print() answers false
  std::optional<std::string> failText;  // with this error
  // Before every row; a test may block here to stop a page halfway.
  std::function<void(int32_t row)> beforeRow;
  std::atomic<int> pages{0};

  std::string name() const override { return "TestDriverLibrary"; }

  static std::vector<uint8_t> bytesFor(int width, int height, const std::vector<uint8_t>& rowBytes,
                                       const std::string& prefix = "") {
    std::string head = prefix + "PAGE " + std::to_string(width) + " " + std::to_string(height) + "\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    for (int y = 0; y < height; ++y) out.insert(out.end(), rowBytes.begin(), rowBytes.end());
    for (char c : std::string("END\n")) out.push_back(static_cast<uint8_t>(c));
    return out;
  }

  bool print() override {
    setStopped(false);
    setError(std::nullopt);
    ++pages;
    if (fails) {
      setError(failText);
      return false;
    }
    auto source = pageSource();
    auto out = connection();
    int32_t width = 0, height = 0;
    source->getPageWidth(width, height);
    std::string head = prefix + "PAGE " + std::to_string(width) + " " + std::to_string(height) + "\n";
    out->writeBuffered(std::span(reinterpret_cast<const uint8_t*>(head.data()), head.size()));
    std::vector<uint8_t> row(static_cast<size_t>(width) * DriverPageSource::bytesPerPixel(colorMode));
    for (int32_t y = 0; y < height; ++y) {
      if (beforeRow) beforeRow(y);
      if (stopped()) return false;
      source->populatePageData(row.data(), y, colorMode);
      out->writeBuffered(row);
    }
    const std::string tail = "END\n";
    out->writeBuffered(std::span(reinterpret_cast<const uint8_t*>(tail.data()), tail.size()));
    out->flush();
    return true;
  }
};

// The bytes TestDriverLibrary writes for page `page` of TestPrintManager in RGB.
inline std::vector<uint8_t> expectedPage(const TestPrintManager& manager, int64_t page,
                                         const std::string& prefix = "") {
  uint8_t v = static_cast<uint8_t>(page * 40);
  std::vector<uint8_t> row;
  for (int x = 0; x < manager.width; ++x) row.insert(row.end(), {v, v, v});
  return TestDriverLibrary::bytesFor(manager.width, manager.height, row, prefix);
}

// The pages of a job in the order a printer receives them.
inline std::vector<uint8_t> expectedJob(const TestPrintManager& manager, int64_t pages, int64_t copies,
                                        const std::string& prefix = "") {
  std::vector<uint8_t> out;
  for (int64_t copy = 1; copy <= copies; ++copy) {
    for (int64_t page = 1; page <= pages; ++page) {
      auto bytes = expectedPage(manager, page, prefix);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
  return out;
}

// Globals with the test print manager and a selected Wi-Fi printer whose
// driver is the test library (registered under library code 0).
struct SenderWorld {
  ScopedGlobals scope;
  std::shared_ptr<TestPrintManager> manager = std::make_shared<TestPrintManager>();
  std::shared_ptr<TestDriverLibrary> library = std::make_shared<TestDriverLibrary>();
  std::shared_ptr<HXPrinter> printer = std::make_shared<HXPrinter>();

  // An LPD printer's `resourcePath` is also its queue, as DNS-SD discovery
  // records a queue it announces.
  SenderWorld(const std::string& address, const std::string& protocol, int32_t copies = 1,
              std::optional<std::string> resourcePath = std::nullopt) {
    scope.get().printManager = manager;
    HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, library);
    printer->setType(HXPrinter::kTypeWiFi);
    printer->setProtocol(protocol);
    printer->setAddress(address);
    if (protocol == "_printer._tcp.") printer->setLpdQueue(resourcePath);
    printer->setResourcePath(std::move(resourcePath));
    auto profile = std::make_shared<HXProfile>();
    profile->setCopies(copies);
    profile->setDriver(HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, "test", "Test"));
    printer->setProfile(profile);
    scope.get().currentPrinter = printer;
  }

  // Prints with the real driver `driver` of `library` instead of the test
  // library, with the papers and qualities the driver gives the printer.
  void useDriver(const std::shared_ptr<HXDriverLibrary>& real, const std::string& driver) {
    HXDriverLibrary::registerLibrary(HXPrinter::driverLibrary(driver), real);
    printer->setDriver(driver);
    printer->profile()->setDriver(driver);
    ASSERT_TRUE(real->setDriverDetails(*printer)) << driver << ": " << real->error().value_or("");
  }
};

}  // namespace quorlane::test
