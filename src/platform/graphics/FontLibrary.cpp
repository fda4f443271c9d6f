#include "platform/graphics/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"

namespace quorlane::gfx {
namespace {

constexpr const char* kDefaultFontFolder = "/usr/share/fonts/truetype/dejavu";

// A fontconfig configuration that knows the DejaVu folder and nothing else:
// no system or user configuration, so no local font or rule changes a layout.
// The system cache usually holds the folder already; otherwise the user's is used.
FcConfig* pinnedConfig() {
  static FcConfig* config = [] {
    const std::string folder = env::text("QUORLANE_FONTS", kDefaultFontFolder);
    const std::string xml = fmt::format(
        "<?xml version=\"1.0\"?><fontconfig><dir>{}</dir>"
        "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>",
        folder);
    FcConfig* pinned = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(pinned, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) ||
        !FcConfigBuildFonts(pinned))
      QLOG_ERROR("Cannot read the font folder {}", folder);
    // As the process-wide configuration it also serves Pango's and Poppler's
    // own look-ups, which then never load the system's configuration.
    FcConfigSetCurrent(pinned);
    return pinned;
  }();
  return config;
}

struct ThreadFonts {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;

  ThreadFonts() {
    // Pinned before the font map exists: making one starts fontconfig.
    FcConfig* config = pinnedConfig();
    map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("en"));
  }
  ~ThreadFonts() {
    g_object_unref(context);
    g_object_unref(map);
  }
};

}  // namespace

void FontLibrary::pin() { pinnedConfig(); }

PangoContext* FontLibrary::context() {
  thread_local ThreadFonts fonts;
  return fonts.context;
}

PangoFontDescription* FontLibrary::describe(const Font& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.c_str());
  pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  const double size = std::isfinite(font.size) ? std::max(font.size, 0.0) : 0.0;
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  return description;
}

namespace {

double metric(const Font& font, int (*read)(PangoFontMetrics*)) {
  PangoFontDescription* description = FontLibrary::describe(font);
  PangoFontMetrics* metrics = pango_context_get_metrics(FontLibrary::context(), description, nullptr);
  const double value = double(read(metrics)) / PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  pango_font_description_free(description);
  return value;
}

}  // namespace

double Font::ascent() const { return metric(*this, pango_font_metrics_get_ascent); }
double Font::descent() const { return metric(*this, pango_font_metrics_get_descent); }

}  // namespace quorlane::gfx
