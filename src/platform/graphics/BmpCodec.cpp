#include "platform/graphics/BmpCodec.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <memory>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PixelFormat.h"

namespace quorlane::gfx {
namespace {

// The headers, after which the loader knows the size and has allocated nothing.
constexpr size_t kHeaderBytes = 54;

struct LoaderDeleter {
  void operator()(GdkPixbufLoader* loader) const {
    // A loader must be closed before it goes; a second close only fails.
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
  }
};
using Loader = std::unique_ptr<GdkPixbufLoader, LoaderDeleter>;

// Copies the pixbuf's RGB or RGBA rows into premultiplied ARGB words.
Image toImage(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const size_t rowstride = size_t(gdk_pixbuf_get_rowstride(pixbuf));
  const uint8_t* rows = gdk_pixbuf_read_pixels(pixbuf);
  Image image = Image::create(width, height);
  if (!image) return image;
  uint8_t* pixels = image.mutableData();
  const size_t stride = size_t(image.stride());
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = rows + size_t(y) * rowstride;
    auto* to = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
    for (int x = 0; x < width; ++x, from += channels) to[x] = premultipliedPixel(from[0], from[1], from[2], alpha ? from[3] : 255);
  }
  image.markDirty();
  return image;
}

}  // namespace

Image BmpCodec::decode(const uint8_t* data, size_t size, std::string& error) {
  auto fail = [&](const std::string& message) {
    error = "Cannot decode BMP: " + message;
    return Image();
  };
  GError* gerror = nullptr;
  auto failWith = [&](const char* fallback) {
    std::string message = gerror ? gerror->message : fallback;
    g_clear_error(&gerror);
    return fail(message);
  };
  // Only the BMP loader: no other format's code ever sees these bytes.
  Loader loader(gdk_pixbuf_loader_new_with_type("bmp", &gerror));
  if (!loader) return failWith("no BMP loader");
  bool tooLarge = false;
  auto tooLargeImage = [&] {
    g_clear_error(&gerror);
    error = ImageDecoder::kTooLargeError;
    return Image();
  };
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(+[](GdkPixbufLoader*, int w, int h, gpointer flag) {
                     *static_cast<bool*>(flag) = int64_t(w) * int64_t(h) > Image::kMaxPixels;
                   }),
                   &tooLarge);
  // The loader keeps a cut-off bitmap without complaint: count the rows it filled.
  int64_t rowsFilled = 0;
  g_signal_connect(loader.get(), "area-updated",
                   G_CALLBACK(+[](GdkPixbufLoader*, int, int, int, int h, gpointer rows) {
                     *static_cast<int64_t*>(rows) += h;
                   }),
                   &rowsFilled);
  // The headers first, so a huge size is refused before its pixels are allocated.
  const size_t head = std::min(size, kHeaderBytes);
  const bool headRead = gdk_pixbuf_loader_write(loader.get(), data, head, &gerror);
  // A size over the bound is what is wrong, whatever the loader made of it.
  if (tooLarge) return tooLargeImage();
  if (!headRead) return failWith("bad header");
  const bool restRead = size <= head || gdk_pixbuf_loader_write(loader.get(), data + head, size - head, &gerror);
  if (tooLarge) return tooLargeImage();
  if (!restRead) return failWith("bad pixels");
  if (!gdk_pixbuf_loader_close(loader.get(), &gerror)) return failWith("truncated");
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return fail("no image");
  if (rowsFilled < gdk_pixbuf_get_height(pixbuf)) return fail("truncated pixels");
  Image image = toImage(pixbuf);
  if (!image) return fail("out of memory");
  return image;
}

}  // namespace quorlane::gfx
