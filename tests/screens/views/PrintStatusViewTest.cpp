// The status overlay: its text shows whole however long, and its progress
// bar follows "SETPRINTPROGRESS" from any thread, shows only for transports
// that report progress, and starts empty.

#include <cairo-svg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "app/CaptionCheck.h"
#include "core/Globals.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ViewRenderer.h"
#include "screens/views/CustomProgressView.h"
#include "screens/views/PrintStatusView.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

TEST(PrintStatusViewTest, TheBarFollowsProgressPostedFromAnyThread) {
  ScopedGlobals scoped;
  auto view = std::make_shared<PrintStatusView>();
  auto& bar = view->progressView();
  // Right of the 110-point counter, inside the 300-point box.
  EXPECT_EQ(bar->frame(), (ui::Rect{120, 42, 140, 8}));
  auto innerLeft = [&] { return bar->completeView()->frame().x(); };

  view->setStartedWithType(1, 0);
  view->setPage(1, 4);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(innerLeft(), -140);
  std::thread([] { NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", nullptr, {{"progress", Value(0.25)}}); })
      .join();
  EXPECT_EQ(innerLeft(), -140);  // moved on the main thread only
  RunLoop::main().runPending();
  EXPECT_FLOAT_EQ(bar->progress(), 0.25f);
  EXPECT_DOUBLE_EQ(innerLeft(), -105);
  NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", nullptr, {{"progress", Value(int64_t{1})}});
  RunLoop::main().runPending();
  EXPECT_DOUBLE_EQ(innerLeft(), 0);

  // The next job, on a transport without progress, starts with the bar hidden and empty.
  view->setStartedWithType(7, 0);
  view->setPage(1, 4);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(innerLeft(), -140);
}

bool inside(const ui::Rect& inner, const ui::Rect& outer) {
  return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
         inner.maxY() <= outer.maxY();
}

// A status of one line keeps the 300 x 110 box and spans its width, even
// one wider than the margin a wrapped text keeps; a failure that names a
// long path wraps whole inside a box grown for it, on the phone upright and
// on its side; a text longer than any screen keeps the box, and Cancel, on it.
TEST(PrintStatusViewTest, TheStatusShowsWholeInABoxThatGrowsWithIt) {
  ScopedGlobals scoped;
  const std::string temp = "/home/someone/.local/share/quorlane/Documents/Temp";
  const std::string failure = "Cannot write the print job file " + temp + "/lpd.job: " + temp + " is not a folder";
  const std::string endless = "Cannot write the print job file /" + std::string(4000, 'x') + ": gone";
  for (const ui::Size screen : {ui::Size{375, 667}, ui::Size{667, 375}}) {
    SCOPED_TRACE(screen.width);
    auto host = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    auto view = std::make_shared<PrintStatusView>();
    view->showInView(*host);
    auto& label = *view->textLabel();
    const ui::View& box = *label.superview();
    auto onHost = [&](const ui::View& shown) { return shown.convertRectToView(shown.bounds(), host.get()); };

    const ui::Rect oneLineBox{(screen.width - 300) / 2, (screen.height - 110) / 2, 300, 110};
    view->setStartedWithType(1, 0);
    host->layoutIfNeeded();
    EXPECT_EQ(onHost(box), oneLineBox);
    EXPECT_EQ(label.frame(), (ui::Rect{0, 10, 300, 20}));
    EXPECT_TRUE(test::fits(label));

    std::string wide = "Sending";
    while (label.font().widthOfText(wide) <= 285) wide += " x";
    ASSERT_LE(label.font().widthOfText(wide), 295);
    view->setText(wide);
    host->layoutIfNeeded();
    EXPECT_EQ(onHost(box), oneLineBox);
    EXPECT_EQ(label.frame(), (ui::Rect{0, 10, 300, 20}));
    EXPECT_TRUE(test::fits(label));

    view->setError(failure);
    host->layoutIfNeeded();
    EXPECT_TRUE(test::fits(label)) << label.frame().height();
    EXPECT_GT(box.height(), 110);
    EXPECT_EQ(label.frame().minX(), 10);
    EXPECT_EQ(label.frame().width(), 280);
    EXPECT_TRUE(inside(onHost(label), onHost(box)));
    EXPECT_TRUE(inside(onHost(*view->cancelButton()), onHost(box)));
    EXPECT_GE(onHost(*view->progressLabel()).minY(), onHost(label).maxY());

    view->setFinished(1);
    host->layoutIfNeeded();
    EXPECT_EQ(onHost(box), oneLineBox);
    EXPECT_EQ(label.frame(), (ui::Rect{0, 10, 300, 20}));
    EXPECT_EQ(view->cancelButton()->frame(), (ui::Rect{110, 55, 80, 30}));

    view->setError(endless);
    host->layoutIfNeeded();
    EXPECT_TRUE(inside(onHost(box), host->bounds()));
    EXPECT_TRUE(inside(onHost(*view->cancelButton()), onHost(box)));
  }
}

// The shapes of the glyphs a view draws, each once: Cairo's SVG defines
// every glyph it uses as a symbol of its own.
std::set<std::string> glyphsDrawn(ui::View& view, const std::filesystem::path& svg) {
  class SvgContext : public gfx::GraphicsContext {
   public:
    explicit SvgContext(cairo_surface_t* surface) : GraphicsContext(surface), created_(surface) {}
    ~SvgContext() override {
      cairo_surface_finish(created_);
      cairo_surface_destroy(created_);
    }

   private:
    cairo_surface_t* created_;
  };
  {
    SvgContext context(cairo_svg_surface_create(svg.c_str(), view.frame().maxX(), view.frame().maxY()));
    ui::Painter painter(context);
    ui::ViewRenderer::render(view, painter);
  }
  const std::string drawn = test::readFile(svg);
  std::set<std::string> shapes;
  for (size_t at = drawn.find("<symbol"); at != std::string::npos; at = drawn.find("<symbol", at + 1)) {
    const size_t shape = drawn.find('>', at) + 1;
    shapes.insert(drawn.substr(shape, drawn.find("</symbol>", shape) - shape));
  }
  return shapes;
}

// A failure names the file it could not write. Wrapped, a name too long for
// a line is broken where it must be with nothing added, so the path on the
// screen is the path: the status draws no glyph the text on one line lacks.
TEST(PrintStatusViewTest, AWrappedPathReadsAsItStands) {
  ScopedGlobals scoped;
  test::TempDir dir("status-path");
  const std::string failure =
      "Cannot write the print job file /home/someone/Documents/foldernamewithoutanyspaceorslashthatrunsonpastthe"
      "widthofthebox/lpd.job: No space left on device";
  auto host = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
  auto view = std::make_shared<PrintStatusView>();
  view->showInView(*host);
  view->setError(failure);
  host->layoutIfNeeded();
  ASSERT_GT(view->textLabel()->height(), 60) << "the name itself wraps";

  ui::Label line(ui::Rect{0, 0, 4000, 40});
  line.setFont(view->textLabel()->font());
  line.setText(failure);
  const auto oneLine = glyphsDrawn(line, dir / "line.svg");
  const auto wrapped = glyphsDrawn(*view->textLabel(), dir / "status.svg");
  EXPECT_GT(oneLine.size(), 20u);
  EXPECT_TRUE(std::includes(oneLine.begin(), oneLine.end(), wrapped.begin(), wrapped.end()))
      << wrapped.size() << " shapes wrapped, " << oneLine.size() << " on one line";
}

}  // namespace
}  // namespace quorlane
