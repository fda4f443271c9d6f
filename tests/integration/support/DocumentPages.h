#pragma once
// Page images of real documents, drawn as the print manager lays them out: a
// white page of the given pixel size with the content scaled to fit. Tests
// that print through a real driver to a real peer print these.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PdfDocument.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane::test {

// The rectangle of `content` scaled to fit `page`, centred.
inline gfx::Rect fitted(gfx::Size content, gfx::Size page) {
  const double scale = std::min(page.width / content.width, page.height / content.height);
  const double w = content.width * scale, h = content.height * scale;
  return {(page.width - w) / 2, (page.height - h) / 2, w, h};
}

// Every page of the PDF at `path`.
inline std::vector<gfx::Image> pdfPages(const std::filesystem::path& path, gfx::Size pageSize) {
  std::vector<gfx::Image> pages;
  auto document = gfx::PdfDocument::open(path);
  EXPECT_TRUE(document) << path;
  if (!document) return pages;
  for (int i = 0; i < document->pageCount(); ++i) {
    auto page = document->page(i);
    auto context = gfx::BitmapContext::create(pageSize);
    context->fillRect({0, 0, pageSize.width, pageSize.height}, gfx::Color::white());
    auto box = fitted(page->size(), pageSize);
    {
      gfx::ScopedGraphicsState state(*context);
      context->translate(box.x(), box.y());
      context->scale(box.width() / page->size().width, box.height() / page->size().height);
      page->render(*context);
    }
    pages.push_back(context->image());
  }
  return pages;
}

// A photo: a JPEG file of a dark gradient with a light square, decoded again
// and drawn to fit the page.
inline gfx::Image photoPage(const std::filesystem::path& folder, gfx::Size pageSize) {
  auto source = gfx::BitmapContext::create({640, 480});
  for (int x = 0; x < 640; x += 16) {
    const double shade = 0.1 + 0.4 * x / 640.0;
    source->fillRect({double(x), 0, 16, 480}, gfx::Color{shade, shade * 0.8, shade * 0.6, 1});
  }
  source->fillRect({240, 160, 160, 160}, gfx::Color{0.95, 0.9, 0.8, 1});
  const auto file = folder / "photo.jpg";
  auto jpeg = gfx::JpegCodec::encode(source->image(), 90);
  writeFile(file, std::string(jpeg.begin(), jpeg.end()));
  std::string error;
  auto photo = gfx::ImageDecoder::load(file, &error);
  EXPECT_TRUE(photo) << error;
  auto context = gfx::BitmapContext::create(pageSize);
  context->fillRect({0, 0, pageSize.width, pageSize.height}, gfx::Color::white());
  if (photo) context->drawImage(photo, fitted({double(photo.width()), double(photo.height())}, pageSize));
  return context->image();
}

}  // namespace quorlane::test
