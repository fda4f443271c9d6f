// The PDF library is opened when the first PDF is, not with the program: it
// brings its own crypto and image libraries, and the loader relocating them
// before main() made every start pay for documents most starts never open.
// Each entry point the program uses is defined here under the library's own
// name and forwards to the library. Without the library, opening a PDF fails
// with an error that names it.

#include <poppler.h>

#include "platform/foundation/LazyLibrary.h"

namespace {

QUORLANE_LAZY_LIBRARY(popplerLibrary, "libpoppler-glib.so.8")

PopplerDocument* popplerMissing(GError** error) {
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOSYS, "Cannot open PDF: %s", popplerLibrary().error().c_str());
  return nullptr;
}

}  // namespace

#define QUORLANE_POPPLER_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(popplerLibrary(), Result, name, missing, Params, Args)

QUORLANE_POPPLER_FORWARD(PopplerDocument*, poppler_document_new_from_file, popplerMissing(error),
                         (const char* uri, const char* password, GError** error), (uri, password, error))
QUORLANE_POPPLER_FORWARD(PopplerDocument*, poppler_document_new_from_bytes, popplerMissing(error),
                         (GBytes * bytes, const char* password, GError** error), (bytes, password, error))
QUORLANE_POPPLER_FORWARD(int, poppler_document_get_n_pages, 0, (PopplerDocument * document), (document))
QUORLANE_POPPLER_FORWARD(PopplerPage*, poppler_document_get_page, nullptr, (PopplerDocument * document, int index),
                         (document, index))
QUORLANE_POPPLER_FORWARD(void, poppler_page_get_size, void(), (PopplerPage * page, double* width, double* height),
                         (page, width, height))
QUORLANE_POPPLER_FORWARD(void, poppler_page_render_for_printing, void(), (PopplerPage * page, cairo_t* cairo),
                         (page, cairo))
QUORLANE_POPPLER_FORWARD(GType, poppler_page_get_type, G_TYPE_INVALID, (void), ())
QUORLANE_POPPLER_FORWARD(GQuark, poppler_error_quark, g_quark_from_static_string("poppler-quark"), (void), ())

#undef QUORLANE_POPPLER_FORWARD
