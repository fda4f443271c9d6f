/*
 * Picks a codec by the leading bytes, trying JPEG, PNG, TIFF, GIF and BMP in that order; the first
 * match decides. Files are read whole through BoundedFile, capped at kMaxFileBytes, before
 * decoding. Thumbnails let the JPEG codec decode at a reduced size, then pass every result through
 * scaledToFit.
 */
#include "platform/graphics/ImageDecoder.h"

#include <cairo.h>

#include <algorithm>
#include <optional>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/GifCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/TiffCodec.h"

namespace quorlane::gfx {

Image ImageDecoder::decode(const uint8_t* data, size_t size, std::string* error) {
  std::string message;
  Image image;
  // Null or empty input is refused before any codec looks at it.
  if (!data || size == 0) message = "No image data";
  else if (JpegCodec::matches(data, size)) image = JpegCodec::decode(data, size, message);
  else if (PngCodec::matches(data, size)) image = PngCodec::decode(data, size, message);
  else if (TiffCodec::matches(data, size)) image = TiffCodec::decode(data, size, message);
  else if (GifCodec::matches(data, size)) image = GifCodec::decode(data, size, message);
  else if (BmpCodec::matches(data, size)) image = BmpCodec::decode(data, size, message);
  else message = "Unknown image format";
  // On success `error` is emptied, so a stale message does not survive. It is written only when a
  // pointer is given.
  if (error) *error = image ? std::string() : message;
  return image;
}

std::optional<std::string> ImageDecoder::typeIdentifier(const uint8_t* data, size_t size) {
  if (!data || size == 0) return std::nullopt;
  if (JpegCodec::matches(data, size)) return uttype::kJPEG;
  if (PngCodec::matches(data, size)) return uttype::kPNG;
  if (TiffCodec::matches(data, size)) return uttype::kTIFF;
  if (GifCodec::matches(data, size)) return uttype::kGIF;
  if (BmpCodec::matches(data, size)) return uttype::kBMP;
  return std::nullopt;
}

Image ImageDecoder::decode(const std::vector<uint8_t>& bytes, std::string* error) {
  return decode(bytes.data(), bytes.size(), error);
}

namespace {
std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& path, std::string* error) {
  std::string problem;
  auto bytes = BoundedFile::read(path, ImageDecoder::kMaxFileBytes, &problem);
  // The message is "Cannot read" and the path, followed by the reader's reason when it gave one.
  if (!bytes && error) *error = "Cannot read " + path.string() + (problem.empty() ? "" : ": " + problem);
  return bytes;
}
}  // namespace

Image ImageDecoder::load(const std::filesystem::path& path, std::string* error) {
  auto bytes = readFile(path, error);
  // On a read failure readFile has already filled `error`.
  return bytes ? decode(*bytes, error) : Image();
}

Image ImageDecoder::thumbnail(const uint8_t* data, size_t size, int maxPixelSize, std::string* error) {
  // A non-positive size, null data or a non-JPEG takes the full decode. scaledToFit returns the
  // image unchanged when maxPixelSize is not positive.
  if (maxPixelSize <= 0 || !data || !JpegCodec::matches(data, size)) {
    return scaledToFit(decode(data, size, error), maxPixelSize);
  }
  std::string message;
  // The codec is given the size limit, but the result can still exceed it, so scaledToFit follows.
  Image image = JpegCodec::decode(data, size, message, maxPixelSize);
  if (error) *error = image ? std::string() : message;
  return scaledToFit(image, maxPixelSize);
}

Image ImageDecoder::loadThumbnail(const std::filesystem::path& path, int maxPixelSize, std::string* error) {
  auto bytes = readFile(path, error);
  return bytes ? thumbnail(bytes->data(), bytes->size(), maxPixelSize, error) : Image();
}

Image ImageDecoder::scaledToFit(const Image& image, int maxPixelSize) {
  // An image returned unchanged still shares its pixels with the caller's image.
  if (!image || maxPixelSize <= 0) return image;
  const int longer = std::max(image.width(), image.height());
  if (longer <= maxPixelSize) return image;
  // For example, 4000×3000 with a limit of 400 gives a factor of 0.1 and 400×300. A 1000×1 image
  // with a limit of 100 rounds its height to 0, which is raised to 1.
  const double factor = double(maxPixelSize) / longer;
  const int width = std::max(1, int(image.width() * factor + 0.5));
  const int height = std::max(1, int(image.height() * factor + 0.5));
  Image scaled = Image::create(width, height);
  if (!scaled) return {};
  cairo_t* cr = cairo_create(scaled.surface());
  // Each axis is scaled by the rounded size, so the source exactly fills the new surface.
  cairo_scale(cr, double(width) / image.width(), double(height) / image.height());
  cairo_set_source_surface(cr, image.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Only the tag is carried over; the pixels are not turned.
  return scaled.withOrientation(image.orientation());
}

}  // namespace quorlane::gfx
