#pragma once
// The driver adapter of library code 3: Canon inkjets that take IVEC
// commands. It does not rasterise: each page goes to the printer as one JPEG
// inside four XML commands (StartJob, SetConfiguration, SendData with the
// JPEG after it, EndJob), over any connection; one that reports its progress
// has the transfer shown through "SETPRINTPROGRESS".

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/drivers/HXDriverLibrary.h"

namespace quorlane {

class Canon : public HXDriverLibrary,
              public DriverWriteProgressDelegate,
              public std::enable_shared_from_this<Canon> {
 public:
  // The one driver code of this library.
  static constexpr std::string_view kDriverCode = "Internal IVEC driver";

  Canon() = default;

  std::string name() const override { return "Canon"; }
  std::optional<std::string> findDriver(const std::string& model) override;
  bool setDriverDetails(HXPrinter& printer) override;
  bool print() override;

  float progress() const { return progress_.load(); }
  // Keeps the value and posts it as "SETPRINTPROGRESS".
  void changeProgress(float value);
  // The connection's progress through the page's JPEG.
  void bytesSended(int64_t sent, int32_t totalSize) override;

  // The paper the printer is told: the profile's, else the printer's default,
  // without the "default_" of the automatic paper.
  static std::string paperId(const HXPrinter& printer);

 private:
  std::atomic<float> progress_{0.0f};

  // Sends one command's pieces and flushes; false (with "Connection error")
  // when the flush failed.
  bool sendCommand(DriverConnection& connection, std::string_view operation, const std::vector<std::string>& parameters);
  void sendPage(DriverConnection& connection, const HXPrinter& printer, const std::vector<uint8_t>& jpeg);
};

}  // namespace quorlane
