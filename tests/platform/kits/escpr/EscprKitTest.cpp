#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/kits/escpr/Kit.h"
#include "platform/kits/escpr/PaperTables.h"
#include "platform/kits/escpr/RunLength.h"
#include "support/EscprReader.h"

namespace quorlane::escpr {
namespace {

HostFunctions heap() {
  HostFunctions functions;
  functions.allocate = [](size_t size) { return std::malloc(size); };
  functions.release = [](void* memory) { std::free(memory); };
  return functions;
}

class EscprKitTest : public ::testing::Test {
 protected:
  Kit kit_;
  std::vector<uint8_t> out_;

  JobAttributes attributes(uint8_t resolution, int32_t layout, int32_t mediaSize = 0) {
    JobAttributes a;
    a.output = [this](std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); };
    a.inputResolution = resolution;
    a.mediaSizeId = mediaSize;
    a.layout = layout;
    a.quality = kQualityNormal;
    a.colorPlane = 1;
    return a;
  }
  // A job up to its first page, with band buffers of the sizes given.
  Status startJob(const JobAttributes& a, size_t bandSlack = Kit::kBandSlack, size_t packedSlack = Kit::kPackedSlack) {
    if (auto s = kit_.initialize(heap()); s != kOk) return s;
    if (auto s = kit_.setupJobAttributes(a); s != kOk) return s;
    const size_t row = size_t(kit_.rasterWidth()) * 3;
    kit_.setBandBuffers(static_cast<uint8_t*>(std::malloc(row + bandSlack)), row + bandSlack,
                        static_cast<uint8_t*>(std::malloc(row + packedSlack)), row + packedSlack);
    if (auto s = kit_.allocatePageBuffers(); s != kOk) return s;
    kit_.attachPrinter(kProtocolHostOutput);
    return kit_.startJob();
  }
};

TEST_F(EscprKitTest, RasterFollowsLayoutAndResolution) {
  struct Case {
    uint8_t resolution;
    int32_t layout;
    int width, height, left, top, dpi;
  };
  const Case cases[] = {
      {kResolution300, kLayoutBorderless, 2540, 3601, -30, -47, 300},
      {kResolution360, kLayoutBorderless, 3048, 4321, -36, -56, 360},
      {kResolution720, kLayoutBorderless, 6096, 8642, -72, -112, 720},
      {kResolution360, kLayoutBordered, 2892, 4125, 42, 42, 360},
  };
  for (const auto& c : cases) {
    out_.clear();
    ASSERT_EQ(startJob(attributes(c.resolution, c.layout)), kOk);
    EXPECT_EQ(std::tuple(kit_.rasterWidth(), kit_.rasterHeight()), std::tuple(c.width, c.height));
    ASSERT_EQ(kit_.endJob(), kOk);
    const auto document = test::readEscpr(out_);
    ASSERT_EQ(document.error, "");
    EXPECT_EQ(std::tuple(document.areaWidth, document.areaHeight, document.leftMargin, document.topMargin,
                         document.dpi),
              std::tuple(c.width, c.height, c.left, c.top, c.dpi));
  }
}

TEST_F(EscprKitTest, RefusesWhatItCannotPrint) {
  const std::pair<std::function<void(JobAttributes&)>, Status> cases[] = {
      {[](JobAttributes& a) { a.output = nullptr; }, kNoOutput},
      {[](JobAttributes& a) { a.inputResolution = 0x10; }, kBadParameter},
      {[](JobAttributes& a) { a.quality = 3; }, kBadParameter},
      {[](JobAttributes& a) { a.layout = 0; }, kBadParameter},
      {[](JobAttributes& a) { a.mediaTypeId = 42; }, kBadParameter},
      {[](JobAttributes& a) { a.brightness = 51; }, kBadParameter},
      {[](JobAttributes& a) { a.mediaSizeId = kUserDefinedSize; }, kMediaSizeUnknown},
      {[](JobAttributes& a) { a.mediaSizeId = 50; }, kMediaSizeUnknown},
  };
  for (const auto& [change, status] : cases) {
    auto a = attributes(kResolution360, kLayoutBorderless);
    change(a);
    kit_.initialize(heap());
    EXPECT_EQ(kit_.setupJobAttributes(a), status);
  }
  EXPECT_TRUE(out_.empty());
  HostFunctions none;
  EXPECT_EQ(kit_.initialize(none), kHostFunctionMissing);
}

// A business card keeps the pages these tests read back small.
constexpr int32_t kCard = 33;

TEST_F(EscprKitTest, KeepsTheJobInOrder) {
  kit_.initialize(heap());
  EXPECT_EQ(kit_.startJob(), kWrongState);
  EXPECT_EQ(kit_.startPage(), kWrongState);
  EXPECT_EQ(kit_.endJob(), kWrongState);
  // Band buffers too small for a row (an allocation that failed hands over
  // nothing) fail the page buffers.
  EXPECT_EQ(startJob(attributes(kResolution360, kLayoutBorderless, kCard), 17, 0), kMemoryError);
  ASSERT_EQ(startJob(attributes(kResolution360, kLayoutBorderless, kCard)), kOk);
  uint32_t lines = 1;
  std::vector<uint8_t> row(size_t(kit_.rasterWidth()) * 3, 0);
  EXPECT_EQ(kit_.printBand(row.data(), uint32_t(row.size()), &lines), kWrongState);
  EXPECT_EQ(lines, 0u);
  ASSERT_EQ(kit_.startPage(), kOk);
  EXPECT_EQ(kit_.printBand(row.data(), uint32_t(row.size() - 1), &lines), kBadParameter);
  // Rows past the raster's last are not taken.
  std::vector<uint8_t> rows(row.size() * size_t(kit_.rasterHeight() + 2), 0);
  lines = uint32_t(kit_.rasterHeight() + 2);
  EXPECT_EQ(kit_.printBand(rows.data(), uint32_t(row.size()), &lines), kOk);
  EXPECT_EQ(lines, uint32_t(kit_.rasterHeight()));
  EXPECT_EQ(kit_.bandCount(), kit_.rasterHeight());
  EXPECT_EQ(kit_.endPage(), kOk);
  EXPECT_EQ(kit_.endJob(), kOk);
  const auto document = test::readEscpr(out_);
  ASSERT_EQ(document.error, "");
  EXPECT_EQ(document.pages.at(0).bands, kit_.rasterHeight());
}

TEST_F(EscprKitTest, RunLengthRowsExpandToTheirPixels) {
  const auto grey = [](std::initializer_list<uint8_t> values) {
    std::vector<uint8_t> pixels;
    for (uint8_t v : values) pixels.insert(pixels.end(), {v, uint8_t(v + 1), uint8_t(v + 2)});
    return pixels;
  };
  std::vector<std::vector<uint8_t>> rows = {
      grey({7}),
      grey({1, 2}),
      grey({5, 5}),
      grey({1, 2, 2, 3, 3, 3, 4}),
  };
  for (int length : {127, 128, 129, 130, 257, 300}) {
    rows.emplace_back();
    for (int i = 0; i < length; ++i) rows.back().insert(rows.back().end(), {9, 9, 9});  // one long run
    rows.emplace_back();
    for (int i = 0; i < length; ++i) rows.back().insert(rows.back().end(), {uint8_t(i), uint8_t(i * 7), 1});
  }
  for (const auto& pixels : rows) {
    const size_t count = pixels.size() / 3;
    std::vector<uint8_t> packed(RunLength::bound(count, 3));
    packed.resize(RunLength::compress(pixels.data(), count, 3, packed.data()));
    // Through a one-row job so the reader expands it as a printer would.
    out_.clear();
    ASSERT_EQ(startJob(attributes(kResolution360, kLayoutBorderless, kCard)), kOk);
    std::vector<uint8_t> row(size_t(kit_.rasterWidth()) * 3, 0xFF);
    std::copy(pixels.begin(), pixels.end(), row.begin() + 3);
    kit_.startPage();
    uint32_t lines = 1;
    kit_.printBand(row.data(), uint32_t(row.size()), &lines);
    kit_.endPage();
    kit_.endJob();
    const auto document = test::readEscpr(out_);
    ASSERT_EQ(document.error, "") << count;
    const auto& page = document.pages.at(0);
    EXPECT_EQ(std::vector<uint8_t>(page.rgb.begin(), page.rgb.begin() + std::ptrdiff_t(row.size())), row) << count;
    EXPECT_LE(packed.size(), RunLength::bound(count, 3));
  }
}

}  // namespace
}  // namespace quorlane::escpr
