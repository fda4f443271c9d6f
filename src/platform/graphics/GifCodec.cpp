/*
 * Decodes the first frame of a GIF into a new Image as large as the logical screen. giflib reads
 * from a MemoryStream through a callback, and DGifSlurp loads all frames. The frame's pixels are
 * then painted at their offset, and transparent or out-of-range indices are left as the
 * zero-filled background. Every path after DGifOpen closes the handle.
 */
#include "platform/graphics/GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/MemoryStream.h"
#include "platform/graphics/PixelFormat.h"

namespace quorlane::gfx {
namespace {

// giflib's read callback. UserData is the MemoryStream given to DGifOpen, and a negative length is
// read as zero. It returns the count actually read.
int readGif(GifFileType* gif, GifByteType* buffer, int length) {
  return int(static_cast<MemoryStream*>(gif->UserData)->read(buffer, size_t(std::max(length, 0))));
}

}  // namespace

Image GifCodec::decode(const uint8_t* data, size_t size, std::string& error) {
  MemoryStream reader{data, size};
  int status = 0;
  GifFileType* gif = DGifOpen(&reader, readGif, &status);
  if (!gif) {
    error = std::string("Cannot decode GIF: ") + GifErrorString(status);
    return {};
  }
  // Closes the giflib handle before returning a null image, so failures after a successful open
  // release giflib's state.
  auto fail = [&](std::string message) {
    DGifCloseFile(gif, &status);
    error = std::move(message);
    return Image();
  };
  // A truncated file still shows the frames it holds.
  if (DGifSlurp(gif) != GIF_OK && gif->ImageCount < 1) return fail("Cannot decode GIF");
  if (gif->ImageCount < 1) return fail("Cannot decode GIF: no frame");
  const SavedImage& frame = gif->SavedImages[0];
  // A frame's own colour map takes precedence over the global one.
  const ColorMapObject* colors = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
  if (!colors || !frame.RasterBits) return fail("Cannot decode GIF: no colours");
  GraphicsControlBlock control;
  int transparent = NO_TRANSPARENT_COLOR;
  // The control block is taken from frame 0's extensions; without one, no index is treated as
  // transparent.
  if (DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) transparent = control.TransparentColor;

  // The canvas is the larger of the screen and the frame in each axis. A 10×10 screen with a 12×8
  // frame gives 12×10.
  const int screenWidth = std::max(gif->SWidth, frame.ImageDesc.Width);
  const int screenHeight = std::max(gif->SHeight, frame.ImageDesc.Height);
  Image image = Image::create(screenWidth, screenHeight);
  if (!image) return fail(ImageDecoder::kTooLargeError);
  uint8_t* pixels = image.mutableData();
  const size_t stride = size_t(image.stride());
  const GifImageDesc& desc = frame.ImageDesc;
  for (int y = 0; y < desc.Height; ++y) {
    const int top = desc.Top + y;
    if (top < 0 || top >= screenHeight) continue;
    auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(top) * stride);
    for (int x = 0; x < desc.Width; ++x) {
      const int left = desc.Left + x;
      if (left < 0 || left >= screenWidth) continue;
      const int index = frame.RasterBits[size_t(y) * desc.Width + x];
      // Pixels skipped here keep the transparent zero fill of Image::create.
      if (index == transparent || index >= colors->ColorCount) continue;
      const GifColorType& c = colors->Colors[index];
      // GIF colours carry no alpha, so each painted pixel is fully opaque.
      row[left] = premultipliedPixel(c.Red, c.Green, c.Blue, 255);
    }
  }
  // The pixels were written behind Cairo's back, so it must be told before the image is drawn.
  image.markDirty();
  DGifCloseFile(gif, &status);
  return image;
}

}  // namespace quorlane::gfx
