#include "platform/graphics/PdfDocument.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gio/gio.h>
#include <poppler.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "platform/foundation/BoundedFile.h"
#include "platform/graphics/FontLibrary.h"

// Poppler gives the fonts of every document to one FreeType library, and
// FreeType wants the faces of one library made and let go of one at a time:
// it keeps them in one list. Documents drawn on several threads at once
// would race there, so these calls, wherever they come from, take turns.
namespace {

std::recursive_mutex& faceMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

template <typename Function>
Function* nextDefinition(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

FT_Error FT_Open_Face(FT_Library library, const FT_Open_Args* args, FT_Long index, FT_Face* face) {
  static auto* next = nextDefinition<decltype(FT_Open_Face)>("FT_Open_Face");
  std::lock_guard lock(faceMutex());
  return next(library, args, index, face);
}

FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
  static auto* next = nextDefinition<decltype(FT_New_Face)>("FT_New_Face");
  std::lock_guard lock(faceMutex());
  return next(library, path, index, face);
}

FT_Error FT_New_Memory_Face(FT_Library library, const FT_Byte* base, FT_Long size, FT_Long index, FT_Face* face) {
  static auto* next = nextDefinition<decltype(FT_New_Memory_Face)>("FT_New_Memory_Face");
  std::lock_guard lock(faceMutex());
  return next(library, base, size, index, face);
}

FT_Error FT_Done_Face(FT_Face face) {
  static auto* next = nextDefinition<decltype(FT_Done_Face)>("FT_Done_Face");
  std::lock_guard lock(faceMutex());
  return next(face);
}

}  // extern "C"


namespace quorlane::gfx {
namespace {

// Files up to this size are read whole: Poppler reads a file a few hundred
// bytes to a kilobyte per system call, which took a quarter of the drawing
// time of a page with a photo. Larger files are read as Poppler needs them.
constexpr uintmax_t kMostBytesReadWhole = uintmax_t(64) << 20;

std::shared_ptr<PdfDocument> failed(GError* gerror, std::string* error) {
  if (error) {
    bool password = gerror && gerror->domain == POPPLER_ERROR && gerror->code == POPPLER_ERROR_ENCRYPTED;
    *error = password ? PdfDocument::kPasswordError : gerror ? gerror->message : "Cannot open PDF";
  }
  if (gerror) g_error_free(gerror);
  return nullptr;
}

}  // namespace

PdfDocument::PdfDocument(PopplerDocument* document, std::shared_ptr<std::vector<uint8_t>> bytes)
    : document_(document), bytes_(std::move(bytes)) {}

PdfDocument::~PdfDocument() { g_object_unref(document_); }

std::shared_ptr<PdfDocument> PdfDocument::open(const std::filesystem::path& path, std::string* error) {
  std::error_code sizeError;
  const uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError && size <= kMostBytesReadWhole) {
    std::string problem;
    if (auto bytes = BoundedFile::read(path, size_t(kMostBytesReadWhole), &problem)) {
      return openData(std::move(*bytes), error);
    }
  }
  FontLibrary::pin();  // fonts a document does not embed come from the pinned set
  GError* gerror = nullptr;
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInputStream* input = g_file_read(file, nullptr, &gerror);
  g_object_unref(file);
  if (!input) return failed(gerror, error);
  // The file's own stream, which Poppler seeks in and reads from as it needs
  // the bytes. Any other stream (a buffer over it, say) Poppler reads from
  // the start and keeps every byte it has read: a big document would stand
  // whole in memory before its first page shows.
  PopplerDocument* document = poppler_document_new_from_stream(G_INPUT_STREAM(input), -1, nullptr, nullptr, &gerror);
  g_object_unref(input);  // the document holds the stream while it reads
  if (!document) return failed(gerror, error);
  return std::shared_ptr<PdfDocument>(new PdfDocument(document, nullptr));
}

std::shared_ptr<PdfDocument> PdfDocument::openDescriptor(int fd, std::string* error) {
  // Poppler owns the descriptor it is given from then on, also when it fails.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    if (error) *error = std::system_category().message(errno);
    return nullptr;
  }
  FontLibrary::pin();
  GError* gerror = nullptr;
  PopplerDocument* document = poppler_document_new_from_fd(own, nullptr, &gerror);
  if (!document) return failed(gerror, error);
  return std::shared_ptr<PdfDocument>(new PdfDocument(document, nullptr));
}

std::shared_ptr<PdfDocument> PdfDocument::openData(std::vector<uint8_t> bytes, std::string* error) {
  FontLibrary::pin();
  auto kept = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  GError* gerror = nullptr;
  GBytes* view = g_bytes_new_static(kept->data(), kept->size());
  PopplerDocument* document = poppler_document_new_from_bytes(view, nullptr, &gerror);
  g_bytes_unref(view);
  if (!document) return failed(gerror, error);
  return std::shared_ptr<PdfDocument>(new PdfDocument(document, std::move(kept)));
}

int PdfDocument::pageCount() const { return poppler_document_get_n_pages(document_); }

std::optional<PdfPage> PdfDocument::page(int index) const {
  if (index < 0 || index >= pageCount()) return std::nullopt;
  PopplerPage* page = poppler_document_get_page(document_, index);
  if (!page) return std::nullopt;
  return PdfPage(shared_from_this(), page);
}

}  // namespace quorlane::gfx
