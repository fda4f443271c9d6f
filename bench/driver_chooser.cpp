// The driver chooser over the full Gutenprint and PCL driver lists: from a
// keystroke in the search bar to the filtered, laid-out table (a frame is
// 16 ms), and the cells built while the user scrolls through 1,000 rows.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Globals.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/TableView.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/Hplip.h"
#include "printing/model/HXPrinter.h"
#include "screens/settings/DriverController.h"

namespace {

using namespace quorlane;

// A phone showing the chooser with the real driver libraries behind it.
struct ChooserScreen {
  ChooserScreen() : driver(ui::DeviceProfile::phone()) {
    globals().gutenprint = std::make_shared<Gutenprint>();
    globals().hplip = std::make_shared<Hplip>();
    HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, globals().gutenprint);
    HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, globals().hplip);
    driver.setRootViewController(chooser);
    driver.runUntilIdle();
  }
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  std::shared_ptr<DriverController> chooser = std::make_shared<DriverController>();
};

void BM_KeystrokeToFilteredTable(benchmark::State& state) {
  ChooserScreen screen;
  auto& bar = *screen.chooser->searchBar();
  auto& table = *screen.chooser->tableView();
  // Typing a model name and deleting it again, one keystroke per iteration.
  const std::string model = "stylus photo";
  std::vector<std::string> keystrokes;
  for (size_t i = 1; i <= model.size(); ++i) keystrokes.push_back(model.substr(0, i));
  for (size_t i = model.size(); i-- > 0;) keystrokes.push_back(model.substr(0, i));
  size_t next = 0;
  for (auto _ : state) {
    bar.setText(keystrokes[next]);
    table.layoutIfNeeded();
    next = (next + 1) % keystrokes.size();
  }
  state.counters["drivers"] = double(screen.chooser->items().size());
}
BENCHMARK(BM_KeystrokeToFilteredTable)->Unit(benchmark::kMicrosecond);

void BM_ScrollThousandRows(benchmark::State& state) {
  ChooserScreen screen;
  size_t built = 0;
  for (auto _ : state) {
    // A chooser freshly opened, so no cell waits for reuse yet.
    state.PauseTiming();
    screen.chooser = std::make_shared<DriverController>();
    screen.driver.setRootViewController(screen.chooser);
    screen.driver.runUntilIdle();
    auto& table = *screen.chooser->tableView();
    const double end = table.rectForRowAtIndexPath({0, 1000}).minY();
    state.ResumeTiming();
    for (double offset = 0; offset < end; offset += 37) {  // a finger's move per frame
      table.setContentOffset({0, offset});
      table.layoutIfNeeded();
    }
    // The first screenful is built on opening; scrolling reuses it.
    built = table.cellsCreated();
  }
  state.counters["cells_built"] = double(built);
}
BENCHMARK(BM_ScrollThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
