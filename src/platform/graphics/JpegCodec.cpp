#include "platform/graphics/JpegCodec.h"

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/ImageDecoder.h"

namespace quorlane::gfx {
namespace {

// libjpeg reports fatal errors through a callback that must not return; it
// jumps back to the call with the message kept.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onFatalError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings of damaged but readable files stay quiet

// A file that ends before its image does would be shown with its lower part
// grey: that is no image of the file, so it fails as a fatal error does.
void onEmit(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) onFatalError(info);
}

uint16_t read16(const uint8_t* p, bool little) { return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; }
uint32_t read32(const uint8_t* p, bool little) {
  return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The orientation tag (0x0112) of the first image directory of an EXIF block
// ("Exif\0\0" followed by a TIFF header).
ImageOrientation orientationInExif(const uint8_t* data, size_t size) {
  if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return ImageOrientation::Up;
  const uint8_t* tiff = data + 6;
  const size_t length = size - 6;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return ImageOrientation::Up;
  const uint32_t directory = read32(tiff + 4, little);
  if (directory > length || length - directory < 2) return ImageOrientation::Up;
  const uint16_t entries = read16(tiff + directory, little);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t entry = size_t(directory) + 2 + size_t(i) * 12;
    if (entry + 12 > length) break;
    if (read16(tiff + entry, little) == 0x0112) return orientationFromExif(read16(tiff + entry + 8, little));
  }
  return ImageOrientation::Up;
}

}  // namespace

ImageOrientation JpegCodec::exifOrientation(const uint8_t* data, size_t size) {
  // Walk the markers before the image data; APP1 carries EXIF.
  size_t at = 2;
  while (at + 4 <= size && data[at] == 0xFF) {
    const uint8_t marker = data[at + 1];
    if (marker == 0xD9 || marker == 0xDA) break;
    const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size) break;
    if (marker == 0xE1) {
      ImageOrientation found = orientationInExif(data + at + 4, length - 2);
      if (found != ImageOrientation::Up) return found;
    }
    at += 2 + length;
  }
  return ImageOrientation::Up;
}

Image JpegCodec::decode(const uint8_t* data, size_t size, std::string& error, int minimumEdge) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onFatalError;
  errors.base.output_message = onMessage;
  errors.base.emit_message = onEmit;
  // Everything that must survive a jump lives outside the jumped-over frame.
  Image image;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    error = std::string("Cannot decode JPEG: ") + errors.message;
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;  // BGRA in memory is Cairo's ARGB32
  if (minimumEdge > 0) {
    const unsigned longer = std::max(info.image_width, info.image_height);
    info.scale_num = 1;
    info.scale_denom = 1;
    while (info.scale_denom < 8 && longer / (info.scale_denom * 2) >= unsigned(minimumEdge)) info.scale_denom *= 2;
  }
  jpeg_start_decompress(&info);
  image = Image::create(int(info.output_width), int(info.output_height));
  if (!image) {
    jpeg_destroy_decompress(&info);
    error = ImageDecoder::kTooLargeError;
    return {};
  }
  uint8_t* pixels = image.mutableData();
  const size_t stride = size_t(image.stride());
  // Adobe writes CMYK JPEGs inverted; the files that other programs write
  // almost all follow it.
  const bool inverted = cmyk && info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    uint8_t* row = pixels + size_t(info.output_scanline) * stride;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    if (cmyk) {
      for (size_t x = 0; x < info.output_width; ++x) {
        uint8_t* p = row + x * 4;
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        p[0] = uint8_t(y * k / 255);
        p[1] = uint8_t(m * k / 255);
        p[2] = uint8_t(c * k / 255);
        p[3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  image.markDirty();
  const ImageOrientation orientation = exifOrientation(data, size);
  if (orientation == ImageOrientation::Up) return image;
  Image upright = image.withOrientation(orientation).upright();
  if (!upright) error = ImageDecoder::kTooLargeError;
  return upright;
}

std::vector<uint8_t> JpegCodec::encode(const Image& image, int quality) {
  if (image.isNull()) return {};
  jpeg_compress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onFatalError;
  errors.base.output_message = onMessage;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = JDIMENSION(image.width());
  info.image_height = JDIMENSION(image.height());
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  const uint8_t* pixels = image.data();
  const size_t stride = size_t(image.stride());
  // JPEG has no alpha: what is transparent lies on white, as on paper. The
  // pixels are premultiplied, so white shows through by the missing alpha.
  std::vector<uint8_t> row(size_t(image.width()) * 4);
  while (info.next_scanline < info.image_height) {
    const uint8_t* source = pixels + size_t(info.next_scanline) * stride;
    for (size_t at = 0; at < row.size(); at += 4) {
      const uint8_t uncovered = uint8_t(255 - source[at + 3]);
      for (size_t c = 0; c < 3; ++c) row[at + c] = uint8_t(std::min(255, source[at + c] + uncovered));
      row[at + 3] = 255;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> result(buffer, buffer + length);
  std::free(buffer);
  return result;
}

}  // namespace quorlane::gfx
