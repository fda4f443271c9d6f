#pragma once

#include <cstdint>
#include <memory>

namespace quorlane {

namespace gfx {
class Image;
}

// Where a driver adapter pulls the page it converts from. The Wi-Fi sender
// serves it; the adapters call it on the page thread while `print` runs.
class DriverPageSource {
 public:
  // Row layouts of populatePageData.
  enum ColorMode : int32_t {
    kColorModeGrey = 0,        // 1 byte per pixel: ink amount, 0 white, 255 black
    kColorModeMonochrome = 1,  // 3 bytes per pixel, for the monochrome raster path
    kColorModeRGB = 2,         // 3 bytes per pixel: red, green, blue, 0..255
  };

  static constexpr int32_t bytesPerPixel(int32_t colorMode) { return colorMode == kColorModeGrey ? 1 : 3; }

  virtual ~DriverPageSource() = default;

  // The raster size in pixels; the same for the whole page.
  virtual void getPageWidth(int32_t& width, int32_t& height) = 0;
  // Fills `buffer` (at least width x bytesPerPixel(colorMode) bytes, owned by
  // the caller) with row `row`, 0 being the top. May post progress; never fails.
  virtual void populatePageData(uint8_t* buffer, int32_t row, int32_t colorMode) = 0;
  // The whole page, one pixel per point, opaque.
  virtual std::shared_ptr<gfx::Image> getUIImage() = 0;
};

}  // namespace quorlane
