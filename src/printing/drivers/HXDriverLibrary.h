#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "printing/drivers/DriverConnection.h"
#include "printing/drivers/DriverPageSource.h"

namespace quorlane {

class HXPrinter;

// Base of the driver adapters, which turn one rendered page into
// printer-language bytes, and the registry of the four process-wide adapters
// by library code (0 Gutenprint, 1 Hplip, 2 Epson, 3 Canon). It also resolves
// the model text discovery found into a driver string.
//
// Per page the sender sets the job's printer snapshot, the page source and the
// connection on the page thread, calls print() there and clears them again;
// stop() may arrive from the main thread meanwhile.
class HXDriverLibrary {
 public:
  HXDriverLibrary() = default;
  virtual ~HXDriverLibrary() = default;
  HXDriverLibrary(const HXDriverLibrary&) = delete;
  HXDriverLibrary& operator=(const HXDriverLibrary&) = delete;

  // Start-up registers each adapter under its library code once. The registry
  // does not own them: the process-wide references do.
  static void registerLibrary(int32_t code, std::weak_ptr<HXDriverLibrary> library);
  // The adapter of a library code; none (with a log line) for any other code
  // or while the adapter does not exist.
  static std::shared_ptr<HXDriverLibrary> getLibrary(int32_t code);

  // The driver string for a model text: a few known model families first,
  // then the maker's adapter, Gutenprint and the generic PCL 5e driver.
  // Safe on any thread.
  static std::string driverForModel(const std::optional<std::string>& model);
  // The maker's adapter, then Gutenprint, then the generic PCL 5e driver.
  static std::string findDriverByMaker(const std::string& model);
  // Whether the driver string is the generic monochrome PCL driver.
  static bool isGeneric(const std::optional<std::string>& driver);

  // The adapter's class name.
  virtual std::string name() const { return "HXDriverLibrary"; }
  // This library's driver string for a model text, or none.
  virtual std::optional<std::string> findDriver(const std::string& model);
  // Fills the printer's papers, trays, qualities, default paper and, where
  // known, colour flag and resolution for its selected driver; false when
  // the library does not know that driver.
  virtual bool setDriverDetails(HXPrinter& printer);
  // Appends one driver string per model the library offers, in its order.
  virtual void populateDrivers(std::vector<std::string>& drivers);
  // Converts one page from pageSource() into connection(); on failure answers
  // false with error() set or none.
  virtual bool print();
  // Asks a running print() to end early; it then answers false with "Stopped".
  virtual void stop();

  bool stopped() const { return stopped_.load(); }
  void setStopped(bool value) { stopped_.store(value); }
  std::optional<std::string> error() const;
  void setError(std::optional<std::string> value);

  // The printer of the running job as it was when the job started.
  std::shared_ptr<const HXPrinter> printer() const;
  void setPrinter(std::shared_ptr<const HXPrinter> value);
  // Held weakly: the sender owns itself.
  std::shared_ptr<DriverPageSource> pageSource() const;
  void setPageSource(std::weak_ptr<DriverPageSource> value);
  std::shared_ptr<DriverConnection> connection() const;
  void setConnection(std::shared_ptr<DriverConnection> value);

 private:
  std::atomic<bool> stopped_{false};
  mutable std::mutex mutex_;  // guards the fields below
  std::optional<std::string> error_;
  std::shared_ptr<const HXPrinter> printer_;
  std::weak_ptr<DriverPageSource> pageSource_;
  std::shared_ptr<DriverConnection> connection_;
};

}  // namespace quorlane
