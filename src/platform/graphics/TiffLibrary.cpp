// The TIFF library is opened when the first TIFF image is decoded, not with
// the program: it brings its own compression libraries, which the loader
// would otherwise map and relocate on every start. Each entry point the
// decoder uses is defined here under the library's own name and forwards to
// the library; without it no TIFF opens and the decoder says it cannot
// decode the image.

#include <tiffio.h>

#include <cstdarg>

#include "platform/foundation/LazyLibrary.h"

namespace {

QUORLANE_LAZY_LIBRARY(tiffLibrary, "libtiff.so.6")

}  // namespace

#define QUORLANE_TIFF_FORWARD(Result, name, missing, Params, Args) \
  QUORLANE_LAZY_FORWARD(tiffLibrary(), Result, name, missing, Params, Args)

QUORLANE_TIFF_FORWARD(TIFFErrorHandler, TIFFSetErrorHandler, nullptr, (TIFFErrorHandler handler), (handler))
QUORLANE_TIFF_FORWARD(TIFFErrorHandler, TIFFSetWarningHandler, nullptr, (TIFFErrorHandler handler), (handler))
QUORLANE_TIFF_FORWARD(TIFF*, TIFFClientOpen, nullptr,
                      (const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                       TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                       TIFFMapFileProc map, TIFFUnmapFileProc unmap),
                      (name, mode, client, read, write, seek, close, size, map, unmap))
QUORLANE_TIFF_FORWARD(void, TIFFClose, void(), (TIFF * tiff), (tiff))
QUORLANE_TIFF_FORWARD(int, TIFFReadRGBAImageOriented, 0,
                      (TIFF * tiff, uint32_t width, uint32_t height, uint32_t* raster, int orientation, int stop),
                      (tiff, width, height, raster, orientation, stop))
QUORLANE_TIFF_FORWARD(int, TIFFVGetField, 0, (TIFF * tiff, uint32_t tag, va_list args), (tiff, tag, args))

#undef QUORLANE_TIFF_FORWARD

// What a tag holds differs by tag: the arguments go on as they came.
extern "C" int TIFFGetField(TIFF* tiff, uint32_t tag, ...) {
  va_list args;
  va_start(args, tag);
  const int found = TIFFVGetField(tiff, tag, args);
  va_end(args);
  return found;
}
