// The SVG library is opened when the first image is drawn, not with the
// program: with the XML and Unicode libraries it brings, it carried half the
// relocations the loader applied before main(), on every start, also on
// those that draw nothing (a start that hands a document to the running
// program, --help).
// Each entry point the program uses is defined here under the library's own
// name and forwards to the library. Without the library, reading an SVG fails
// with an error that names it.

#include <librsvg/rsvg.h>

#include "platform/foundation/LazyLibrary.h"

namespace {

QUORLANE_LAZY_LIBRARY(svgLibrary, "librsvg-2.so.2")

RsvgHandle* svgMissing(GError** error) {
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOSYS, "Cannot draw SVG: %s", svgLibrary().error().c_str());
  return nullptr;
}

}  // namespace

#define QUORLANE_SVG_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(svgLibrary(), Result, name, missing, Params, Args)

QUORLANE_SVG_FORWARD(RsvgHandle*, rsvg_handle_new_from_data, svgMissing(error),
                     (const guint8* data, gsize length, GError** error), (data, length, error))
QUORLANE_SVG_FORWARD(gboolean, rsvg_handle_get_intrinsic_size_in_pixels, FALSE,
                     (RsvgHandle * handle, gdouble* width, gdouble* height), (handle, width, height))
QUORLANE_SVG_FORWARD(gboolean, rsvg_handle_render_document, FALSE,
                     (RsvgHandle * handle, cairo_t* cairo, const RsvgRectangle* viewport, GError** error),
                     (handle, cairo, viewport, error))

#undef QUORLANE_SVG_FORWARD
