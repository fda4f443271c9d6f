#pragma once
// The process-wide door to libgutenprint. The library keeps global state (its
// printer table, each printer's shared default settings, its error output) and
// is not safe to call from two threads at once; discovery and the driver
// screens ask it on the main thread while a page converts on a page thread. So
// every call into it goes through this class, under one lock.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorlane {

// The two ends of one raster job: where the rows come from and where the
// printer-language bytes and the library's messages go. Called on the thread
// that runs the job, inside the library.
class GutenprintJobClient {
 public:
  virtual ~GutenprintJobClient() = default;
  virtual int imageWidth() = 0;
  virtual int imageHeight() = 0;
  // Fills `data` (room for `byteLimit` bytes) with image row `row`; false
  // makes the library abort the page.
  virtual bool fillRow(uint8_t* data, size_t byteLimit, int row) = 0;
  virtual void output(const char* bytes, size_t count) = 0;
  virtual void libraryError(const std::string& message) = 0;
};

class GutenprintLibrary {
 public:
  struct Model {
    std::string longName;
    std::string driver;
  };
  struct Choice {
    std::string name;
    std::string text;
  };
  // A paper size in points; 0 in either dimension means the size is variable.
  struct PaperSize {
    std::string name;
    std::string text;
    double width = 0;
    double height = 0;
  };
  // What a driver's default settings offer; each list is empty when the
  // driver does not describe that parameter as a list of strings.
  struct DriverDescription {
    std::vector<PaperSize> papers;
    std::vector<Choice> trays;
    std::vector<Choice> printingModes;
    std::vector<Choice> qualities;
  };
  // The settings of one page. Unset values keep the driver's default.
  struct JobSettings {
    std::string driver;
    std::optional<std::string> pageSize;
    std::optional<int> pageWidth;   // points, for papers of variable size
    std::optional<int> pageHeight;  // points
    std::string printingMode;       // "Color" or "BW"
    std::string inputImageType;     // "RGB" or "Grayscale"
    std::optional<std::string> quality;
  };
  enum class JobResult { Printed, UnknownDriver, NotVerified, NoPrintableArea, Failed };

  // Initialises the library on first use. When the bundle resources carry a
  // data folder "xml", the library reads its printers and papers from there;
  // otherwise from the data the installed library was built with.
  static GutenprintLibrary& shared();

  // Every printer model, in the library's order. Read once at start-up, so
  // asking needs no lock.
  const std::vector<Model>& models() const { return models_; }
  bool hasDriver(const std::string& driver) const;

  std::optional<DriverDescription> describe(const std::string& driver);

  // Runs one page: verifies the settings, then pulls the rows from `client`
  // and pushes the output to it. Holds the library for the whole page.
  JobResult print(const JobSettings& settings, GutenprintJobClient& client);

 private:
  GutenprintLibrary();
  std::mutex mutex_;
  std::vector<Model> models_;
};

}  // namespace quorlane
