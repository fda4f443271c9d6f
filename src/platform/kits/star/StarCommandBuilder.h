#pragma once
// Builds the command bytes of a document for one Star command language
// (emulation): documents, black-and-white bitmaps and paper cuts.
//
//   emulation 1 StarPRNT, 2 StarLine, 3 StarGraphic: raster mode
//     (ESC * r A ... 'b' lines ... ESC * r B); cut ESC d n
//   emulation 4 EscPos, 5 EscPosMobile: ESC/POS raster bands; cut GS V
//   emulation 6 StarDotImpact: 8-dot bit images; cut ESC d n
// Any other emulation builds nothing.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane::star {

enum class CutPaperAction { FullCut = 0, PartialCut = 1, FullCutWithFeed = 2, PartialCutWithFeed = 3 };
enum class BitmapPosition { Left = 0, Center = 1, Right = 2 };

class CommandBuilder {
 public:
  // None for an emulation the kit does not know.
  static std::unique_ptr<CommandBuilder> create(int32_t emulation);

  void beginDocument();
  // The image at `width` dots (scaled up or down, keeping its aspect ratio
  // when `bothScale`), optionally dithered; false when it cannot be drawn.
  bool appendBitmap(const gfx::Image& image, bool diffusion, int32_t width, bool bothScale,
                    BitmapPosition position);
  void appendCutPaper(CutPaperAction action);
  void endDocument();
  const std::vector<uint8_t>& commands() const { return commands_; }

 private:
  explicit CommandBuilder(int32_t emulation) : emulation_(emulation) {}
  bool isRaster() const;
  bool isEscPos() const;

  int32_t emulation_;
  std::vector<uint8_t> commands_;
};

}  // namespace quorlane::star
