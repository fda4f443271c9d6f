#pragma once
// A big PDF made quickly, for the tests and benchmarks that open or send one.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorlane::test {

// The picture on each page of a big PDF, stored uncompressed.
struct BigPdfPictures {
  int side;
  // 1 grey, 3 RGB.
  int components;
  // Random pixels, which no compression makes smaller: a copy of the
  // document is as big as the document. Otherwise a repeating pattern.
  bool noise;
};
// 2048 x 2048 grey, 4 MiB a page.
inline constexpr BigPdfPictures kGreyPictures{2048, 1, false};
// 700 x 700 RGB noise, 1.47 MB a page.
inline constexpr BigPdfPictures kNoisePictures{700, 3, true};

// A PDF of about `bytes` bytes: each page one picture, with a
// cross-reference table as a writer makes it.
inline void writeBigPdf(const std::filesystem::path& path, uintmax_t bytes,
                        const BigPdfPictures& pictures = kGreyPictures) {
  const size_t pictureBytes = size_t(pictures.side) * size_t(pictures.side) * size_t(pictures.components);
  const int pages = std::max(1, int(bytes / pictureBytes));
  std::ofstream out(path, std::ios::binary);
  std::vector<long> offsets(size_t(3 + pages * 3), 0);
  auto object = [&](int number) { offsets[size_t(number)] = long(out.tellp()); };
  out << "%PDF-1.4\n";
  object(1);
  out << "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  object(2);
  out << "2 0 obj\n<< /Type /Pages /Count " << pages << " /Kids [";
  for (int i = 0; i < pages; ++i) out << " " << 3 + i * 3 << " 0 R";
  out << " ] >>\nendobj\n";
  std::vector<char> pixels(pictureBytes);
  uint64_t state = 0x9E3779B97F4A7C15ull;  // xorshift64: fast, and nothing in it repeats
  const std::string content = "q 595 0 0 842 0 0 cm /Im Do Q";
  for (int i = 0; i < pages; ++i) {
    const int page = 3 + i * 3;
    object(page);
    out << page << " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " << page + 1
        << " 0 R /Resources << /XObject << /Im " << page + 2 << " 0 R >> >> >>\nendobj\n";
    object(page + 1);
    out << page + 1 << " 0 obj\n<< /Length " << content.size() << " >>\nstream\n" << content << "\nendstream\nendobj\n";
    object(page + 2);
    for (size_t p = 0; p < pixels.size(); ++p) {
      if (pictures.noise) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        pixels[p] = char(state >> 56);
      } else {
        pixels[p] = char((p * 7 + size_t(i) * 13) & 0xff);
      }
    }
    out << page + 2 << " 0 obj\n<< /Type /XObject /Subtype /Image /Width " << pictures.side << " /Height "
        << pictures.side << " /ColorSpace " << (pictures.components == 3 ? "/DeviceRGB" : "/DeviceGray")
        << " /BitsPerComponent 8 /Length " << pixels.size() << " >>\nstream\n";
    out.write(pixels.data(), std::streamsize(pixels.size()));
    out << "\nendstream\nendobj\n";
  }
  const long xref = long(out.tellp());
  out << "xref\n0 " << offsets.size() << "\n0000000000 65535 f \n";
  char entry[32];
  for (size_t n = 1; n < offsets.size(); ++n) {
    std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", offsets[n]);
    out << entry;
  }
  out << "trailer\n<< /Size " << offsets.size() << " /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
}

}  // namespace quorlane::test
