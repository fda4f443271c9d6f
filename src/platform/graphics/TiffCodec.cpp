/*
 * Decodes a TIFF held in memory. A MemoryStream over the bytes is handed to libtiff through read,
 * seek and size callbacks. The image is read as RGBA straight into an Image's pixel buffer. The
 * pixels are then moved to the image's row spacing and repacked into its byte order. On failure
 * the result is an empty Image, with a message in error.
 */
#include "platform/graphics/TiffCodec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/MemoryStream.h"

namespace quorlane::gfx {
namespace {

tmsize_t readStream(thandle_t handle, void* buffer, tmsize_t length) {
  // A negative length is read as zero bytes.
  return tmsize_t(static_cast<MemoryStream*>(handle)->read(buffer, size_t(std::max<tmsize_t>(length, 0))));
}

// Writing is refused, since the data is only decoded.
tmsize_t writeStream(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekStream(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<MemoryStream*>(handle);
  const size_t base = whence == SEEK_CUR ? stream->at : whence == SEEK_END ? stream->size : 0;
  // Offsets are added to the whence base. SEEK_END with offset 0 on a 100-byte stream sets at to
  // 100.
  stream->at = base + size_t(offset);
  return stream->at;
}

int closeStream(thandle_t) { return 0; }
toff_t sizeStream(thandle_t handle) { return static_cast<MemoryStream*>(handle)->size; }
// Mapping is refused, so libtiff reads through readStream; the "m" in the open mode also turns
// mapping off.
int mapStream(thandle_t, void**, toff_t*) { return 0; }
void unmapStream(thandle_t, void*, toff_t) {}

}  // namespace

Image TiffCodec::decode(const uint8_t* data, size_t size, std::string& error) {
  MemoryStream stream{data, size};
  // Null handlers keep libtiff from printing messages. Failures show up only through return
  // values.
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* tiff = TIFFClientOpen("image", "rm", &stream, readStream, writeStream, seekStream, closeStream, sizeStream,
                              mapStream, unmapStream);
  if (!tiff) {
    error = "Cannot decode TIFF";
    return {};
  }
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  // A dimension above INT32_MAX does not fit create's int, so create is skipped. An empty image
  // from either branch is reported as too large.
  Image image = width <= INT32_MAX && height <= INT32_MAX ? Image::create(int(width), int(height)) : Image();
  if (!image) {
    TIFFClose(tiff);
    error = ImageDecoder::kTooLargeError;
    return {};
  }
  // libtiff fills a packed ABGR raster with associated alpha, which is the
  // same premultiplication as ours; only the byte order differs. It packs
  // the rows tightly, so they move out to the image's row spacing afterwards,
  // last row first, which never overwrites a row still to move.
  uint8_t* pixels = image.mutableData();
  // stride is the image's bytes per row, and packed is libtiff's: 4 bytes per pixel with no
  // padding. Width 10 gives packed 40. With a stride of 48, row y moves 8·y bytes further down.
  const size_t stride = size_t(image.stride()), packed = size_t(width) * 4;
  const bool ok = TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(pixels),
                                            ORIENTATION_TOPLEFT, 0);
  TIFFClose(tiff);
  if (!ok) {
    error = "Cannot decode TIFF";
    return {};
  }
  // The counter is tested before it is decremented, so the unsigned y runs from height-1 down to 0
  // without wrapping.
  for (size_t y = height; y-- > 0;) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
    if (stride != packed) std::memmove(row, pixels + y * packed, packed);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      // The TIFFGet macros take each channel from libtiff's packed word. Each pixel is rebuilt
      // with alpha in the high byte.
      row[x] = TIFFGetA(p) << 24 | TIFFGetR(p) << 16 | TIFFGetG(p) << 8 | TIFFGetB(p);
    }
  }
  image.markDirty();
  return image;
}

}  // namespace quorlane::gfx
