#pragma once
// Documents the tests open as a user's files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane::test {

// An A4 PDF of `pages` pages, each with a black bar of its own width, so the
// pages differ. False when the file cannot be written.
bool writeBarsPdf(const std::filesystem::path& path, int pages);

// An A4 PDF of `pages` pages of grey noise, which printer languages cannot
// compress, over the top `share` of each page: a whole page is about a
// megabyte of PCL. The noise is an image of `width` by `height` pixels. False
// when the file cannot be written.
bool writeNoisePdf(const std::filesystem::path& path, int pages, double share = 1.0, int width = 600,
                   int height = 850);

// A JPEG of `image` whose EXIF block records `orientation` (1..8), in either
// byte order.
std::vector<uint8_t> jpegWithOrientation(const gfx::Image& image, int orientation, bool bigEndian = false);

// The text of every page of a PDF as a reader extracts it, a line break
// after each page; empty when it cannot be read.
std::string pdfText(const std::filesystem::path& pdf);

}  // namespace quorlane::test
