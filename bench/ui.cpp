// Frame times of the view toolkit: a full redraw of a 50-row table screen and
// scrolling through 5,000 rows at 2x scale, with the cells built on the way.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/Clock.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace {

using namespace quorlane;
using namespace quorlane::ui;

class Rows : public TableViewController {
 public:
  explicit Rows(int rows) : rows_(rows) {}
  int tableView_numberOfRowsInSection(TableView&, int) override { return rows_; }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
    cell->textLabel()->setText("Printer " + std::to_string(path.row));
    cell->detailTextLabel()->setText("192.168.0." + std::to_string(path.row % 255));
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
  }

 private:
  int rows_;
};

void BM_RedrawTableScreen(benchmark::State& state) {
  ScopedVirtualClock clock;
  HeadlessDriver driver(DeviceProfile::phone(), 2);
  auto controller = std::make_shared<Rows>(50);
  driver.setRootViewController(controller);
  for (auto _ : state) {
    gfx::Image frame = driver.render();
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetLabel("375x667 points at 2x");
}
BENCHMARK(BM_RedrawTableScreen)->Unit(benchmark::kMillisecond);

void BM_ScrollLargeTable(benchmark::State& state) {
  ScopedVirtualClock clock;
  HeadlessDriver driver(DeviceProfile::phone(), 2);
  auto controller = std::make_shared<Rows>(5000);
  driver.setRootViewController(controller);
  TableView& table = *controller->tableView();
  double offset = 0;
  const double step = 37;  // a finger's move per frame
  for (auto _ : state) {
    offset += step;
    if (offset > table.maximumContentOffset().y) offset = 0;
    table.setContentOffset({0, offset});
    gfx::Image frame = driver.render();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["cells_created"] = double(table.cellsCreated());
  state.counters["visible_rows"] = double(table.indexPathsForVisibleRows().size());
}
BENCHMARK(BM_ScrollLargeTable)->Unit(benchmark::kMillisecond);

}  // namespace
