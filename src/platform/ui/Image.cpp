/*
 * Loads, caches and builds toolkit images. imageNamed checks a process-wide cache, then tries
 * candidate files in the resources' images folder through imageWithContentsOfFile. That function
 * draws an SVG with librsvg at the screen's scale, or decodes a PNG at the scale its @2x or @3x
 * suffix states. A name that no file answers gets a placeholder sized from the manifest. Hits and
 * placeholders are both cached under the name, so each name is searched once until clearCache;
 * cached entries are new Image objects carrying the requested name.
 */
#include "platform/ui/Image.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/ui/Device.h"

namespace quorlane::ui {

namespace {

constexpr Size kPlaceholderSize{24, 24};

std::map<std::string, std::shared_ptr<const Image>>& cache() {
  // Allocated once and never deleted, so the map stays usable during static destruction.
  static auto* images = new std::map<std::string, std::shared_ptr<const Image>>;
  return *images;
}

// Draws an SVG at `scale` pixels per point; its intrinsic size is its size in points.
// The file is read here rather than through GIO, whose virtual file system
// the first image would otherwise start; the images name no other files.
std::optional<std::pair<gfx::Image, double>> loadSvg(const std::filesystem::path& path, double scale) {
  GError* error = nullptr;
  gchar* text = nullptr;
  gsize length = 0;
  RsvgHandle* handle = nullptr;
  // Reads the whole file and parses it from memory; the text buffer is freed right after parsing,
  // whether or not parsing succeeded.
  if (g_file_get_contents(path.c_str(), &text, &length, &error)) {
    handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text), length, &error);
    g_free(text);
  }
  if (!handle) {
    QLOG_WARN("cannot read image {}: {}", path.string(), error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return std::nullopt;
  }
  gdouble w = 0, h = 0;
  // A document with no usable intrinsic size is drawn into a 24 by 24 point square.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) w = h = kPlaceholderSize.width;
  auto ctx = gfx::BitmapContext::create({w, h}, scale);
  if (!ctx) {
    g_object_unref(handle);
    return std::nullopt;
  }
  RsvgRectangle viewport{0, 0, w, h};
  // A draw failure is only logged; the bitmap, partly drawn or blank, is still returned.
  if (!rsvg_handle_render_document(handle, ctx->native(), &viewport, &error)) {
    QLOG_WARN("cannot draw image {}: {}", path.string(), error ? error->message : "unknown error");
    if (error) g_error_free(error);
  }
  g_object_unref(handle);
  // The scale returned is the one the bitmap was made at, so the Image's point size equals the
  // SVG's intrinsic size.
  return std::make_pair(ctx->image(), scale);
}

// The point size the asset manifest records for `name`, if any.
std::optional<Size> manifestSize(const std::string& name) {
  // Reads and parses the manifest on every call. A missing file, malformed JSON, an absent key or
  // an entry that is not an array of two numbers each give nullopt; {"icon": [32, 32]} yields 32
  // by 32 for "icon".
  std::ifstream in(Paths::resource("images/manifest.json"));
  if (!in) return std::nullopt;
  auto json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded() || !json.contains(name)) return std::nullopt;
  auto& entry = json[name];
  if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number() || !entry[1].is_number()) return std::nullopt;
  return Size{entry[0].get<double>(), entry[1].get<double>()};
}

// A grey box with a cross: easy to see, and the same size every run.
std::shared_ptr<Image> placeholder(Size size) {
  // Drawn at the screen's current scale, and the Image gets that same scale, so its point size is
  // exactly size.
  double scale = Device::current().screenScale();
  auto ctx = gfx::BitmapContext::create({size.width, size.height}, scale);
  if (!ctx) return nullptr;
  gfx::Rect r{0, 0, size.width, size.height};
  ctx->fillRect(r, gfx::Color::rgb255(255, 0, 255, 0.35));
  ctx->strokeRect(r.insetBy(0.5, 0.5), gfx::Color::rgb255(200, 0, 200), 1);
  gfx::Path cross;
  cross.moveTo({0, 0}).lineTo({size.width, size.height}).moveTo({size.width, 0}).lineTo({0, size.height});
  ctx->strokePath(cross, gfx::Color::rgb255(200, 0, 200), 1);
  return std::make_shared<Image>(ctx->image(), scale);
}

}  // namespace

// A scale of zero or less becomes 1, so size() never divides by zero or turns negative.
Image::Image(gfx::Image pixels, double scale) : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1) {}

std::shared_ptr<const Image> Image::imageWithContentsOfFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  if (path.extension() == ".svg") {
    // SVGs are drawn at no less than one pixel per point, even when the screen's scale is below 1.
    auto svg = loadSvg(path, std::max(1.0, Device::current().screenScale()));
    if (!svg) return nullptr;
    return std::make_shared<Image>(std::move(svg->first), svg->second);
  }
  // "name@2x.png" holds two pixels per point.
  std::string stem = path.stem().string();
  // @3x is tested before @2x; any other stem gives one pixel per point.
  double scale = stem.ends_with("@3x") ? 3 : stem.ends_with("@2x") ? 2 : 1;
  std::string error;
  gfx::Image pixels = gfx::ImageDecoder::load(path, &error);
  if (!pixels) {
    QLOG_WARN("cannot read image {}: {}", path.string(), error);
    return nullptr;
  }
  return std::make_shared<Image>(std::move(pixels), scale);
}

std::shared_ptr<const Image> Image::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& images = cache();
  if (auto it = images.find(name); it != images.end()) return it->second;
  std::filesystem::path dir = Paths::resource("images");
  std::filesystem::path given(name);
  std::string stem = given.has_extension() ? given.stem().string() : name;
  std::vector<std::filesystem::path> candidates;
  if (given.has_extension()) candidates.push_back(dir / name);
  for (const char* suffix : {".svg", "@2x.png", ".png"}) candidates.push_back(dir / (stem + suffix));
  std::shared_ptr<const Image> found;
  for (auto& path : candidates) {
    if ((found = imageWithContentsOfFile(path))) break;
  }
  if (!found) {
    QLOG_WARN("image \"{}\" is missing; drawing a placeholder", name);
    auto box = placeholder(manifestSize(stem).value_or(kPlaceholderSize));
    if (box) {
      box->placeholder_ = true;
      box->name_ = name;
    }
    found = box;
  } else {
    // A new Image is made from the loaded one so the name can be set on a mutable instance; it
    // carries the same pixels and scale.
    auto named = std::make_shared<Image>(*found);
    named->name_ = name;
    found = named;
  }
  // A null placeholder is cached too, so a name whose box could not be drawn answers null later
  // without searching again.
  images[name] = found;
  return found;
}

std::shared_ptr<const Image> Image::imageWithColor(Size size, double r, double g, double b, double a) {
  // The bitmap is at least 1 by 1 point, while the fill uses the size as given; at scale 1, pixels
  // equal points.
  auto ctx = gfx::BitmapContext::create({std::max(1.0, size.width), std::max(1.0, size.height)}, 1);
  if (!ctx) return nullptr;
  ctx->fillRect({0, 0, size.width, size.height}, gfx::Color{r, g, b, a});
  return std::make_shared<Image>(ctx->image(), 1);
}

void Image::clearCache() { cache().clear(); }

std::shared_ptr<const Image> Image::resizableImageWithCapInsets(const EdgeInsets& caps) const {
  // Returns a copy, so the image it is called on keeps its own cap insets.
  auto copy = std::make_shared<Image>(*this);
  copy->capInsets_ = caps;
  return copy;
}

}  // namespace quorlane::ui
