/*
 * Produces test inputs: PDFs drawn through the graphics layer, a JPEG carrying a hand-built EXIF
 * orientation block, and a PDF's text extracted through poppler.
 */
#include "support/TestDocuments.h"

#include <poppler.h>

#include <random>

#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PdfContext.h"

namespace quorlane::test {

bool writeBarsPdf(const std::filesystem::path& path, int pages) {
  auto pdf = gfx::PdfContext::create(path);
  if (!pdf) return false;
  for (int i = 0; i < pages; ++i) {
    pdf->beginPage({595, 842});
    // The third value grows by 50 per page (200, 250, 300, …), so no two pages are alike.
    pdf->fillRect({100, 100, 200.0 + 50 * i, 300}, gfx::Color::black());
    pdf->endPage();
  }
  return pdf->finish();
}

bool writeNoisePdf(const std::filesystem::path& path, int pages, double share, int width, int height) {
  auto pdf = gfx::PdfContext::create(path);
  if (!pdf) return false;
  // A fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  auto noise = gfx::Image::create(width, height);
  for (int y = 0; y < noise.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(noise.mutableData() + y * noise.stride());
    for (int x = 0; x < noise.width(); ++x) {
      uint32_t v = random() & 0xFF;
      // One random byte fills red, green and blue under full alpha, giving opaque grey; v = 0x40
      // gives 0xFF404040.
      row[x] = 0xFF000000u | v << 16 | v << 8 | v;
    }
  }
  noise.markDirty();
  for (int page = 0; page < pages; ++page) {
    pdf->beginPage({595, 842});
    // The image is stretched over the whole width and the top share of the height; share 0.5
    // covers 421 points.
    pdf->drawImage(noise, {0, 0, 595, 842 * share}, gfx::ImageFilter::Nearest);
    pdf->endPage();
  }
  return pdf->finish();
}

std::vector<uint8_t> jpegWithOrientation(const gfx::Image& image, int orientation, bool bigEndian) {
  std::vector<uint8_t> jpeg = gfx::JpegCodec::encode(image, 95);
  auto u16 = [&](std::vector<uint8_t>& out, int v) {
    if (bigEndian) out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
    else out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
  };
  std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
  // TIFF header: byte-order mark, the number 42, then offset 8 to the first directory, counted
  // from this header.
  if (bigEndian) exif.insert(exif.end(), {'M', 'M', 0, 42, 0, 0, 0, 8});
  else exif.insert(exif.end(), {'I', 'I', 42, 0, 8, 0, 0, 0});
  u16(exif, 1);       // one entry
  u16(exif, 0x0112);  // orientation
  u16(exif, 3);       // short
  // The entry's value count of 1, as 32 bits in the chosen order.
  exif.insert(exif.end(), bigEndian ? std::initializer_list<uint8_t>{0, 0, 0, 1} : std::initializer_list<uint8_t>{1, 0, 0, 0});
  u16(exif, orientation);
  exif.insert(exif.end(), {0, 0, 0, 0, 0, 0});  // value padding, no next directory
  // The JPEG length is big-endian and counts its own two bytes but not the marker; this block is
  // 6+8+2+12+4 = 32 bytes, so the length is 34.
  std::vector<uint8_t> app1 = {0xFF, 0xE1, uint8_t((exif.size() + 2) >> 8), uint8_t(exif.size() + 2)};
  app1.insert(app1.end(), exif.begin(), exif.end());
  // Placed right after the two-byte start-of-image marker.
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

std::string pdfText(const std::filesystem::path& pdf) {
  std::string text;
  // poppler opens by URI, so the path is made absolute and converted first.
  gchar* uri = g_filename_to_uri(std::filesystem::absolute(pdf).c_str(), nullptr, nullptr);
  PopplerDocument* document = uri ? poppler_document_new_from_file(uri, nullptr, nullptr) : nullptr;
  g_free(uri);
  if (!document) return text;
  for (int i = 0; i < poppler_document_get_n_pages(document); ++i) {
    PopplerPage* page = poppler_document_get_page(document, i);
    gchar* pageText = poppler_page_get_text(page);
    if (pageText) text += pageText;
    // Every page adds a line break, even one without text.
    text += '\n';
    g_free(pageText);
    g_object_unref(page);
  }
  g_object_unref(document);
  return text;
}

}  // namespace quorlane::test
