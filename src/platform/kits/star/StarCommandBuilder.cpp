/*
 * Collects the printer command bytes for one emulation in a single buffer. create turns away
 * unknown emulation numbers. Each append method picks its bytes by emulation group: raster (1 to
 * 3), ESC/POS (4 and 5) or dot impact (6). appendBitmap scales the image, passes it to StarBitmap
 * and copies the chosen stream in. commands returns everything appended so far.
 */
#include "platform/kits/star/StarCommandBuilder.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/kits/star/StarBitmap.h"

namespace quorlane::star {

namespace {
enum : int32_t { kStarPRNT = 1, kStarLine = 2, kStarGraphic = 3, kEscPos = 4, kEscPosMobile = 5, kStarDotImpact = 6 };

// The image `width` pixels wide; the height follows unless `bothScale` is off.
gfx::Image scaled(const gfx::Image& image, int32_t width, bool bothScale) {
  const auto upright = image.upright();
  if (upright.isNull() || width <= 0) return {};
  // The 64-bit product avoids overflow, and the height is at least 1: 400 by 300 at width 200
  // gives 150. With bothScale off, the original height is kept and only the width changes.
  const int32_t height =
      bothScale ? std::max<int32_t>(1, int32_t(int64_t(upright.height()) * width / upright.width())) : upright.height();
  auto context = gfx::BitmapContext::create({double(width), double(height)});
  if (!context) return {};
  context->fillRect({0, 0, double(width), double(height)}, gfx::Color::white());
  context->drawImage(upright, {0, 0, double(width), double(height)});
  return context->image();
}

void append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
}  // namespace

std::unique_ptr<CommandBuilder> CommandBuilder::create(int32_t emulation) {
  // Any number outside 1 to 6 gives no builder.
  if (emulation < kStarPRNT || emulation > kStarDotImpact) return nullptr;
  return std::unique_ptr<CommandBuilder>(new CommandBuilder(emulation));
}

bool CommandBuilder::isRaster() const {
  return emulation_ == kStarPRNT || emulation_ == kStarLine || emulation_ == kStarGraphic;
}
bool CommandBuilder::isEscPos() const { return emulation_ == kEscPos || emulation_ == kEscPosMobile; }

void CommandBuilder::beginDocument() {
  // ESC/POS documents skip this reset because their bitmap stream begins with its own ESC @.
  if (!isEscPos()) append(commands_, {0x1B, 0x40});
}

bool CommandBuilder::appendBitmap(const gfx::Image& image, bool diffusion, int32_t width, bool bothScale,
                                  BitmapPosition) {
  auto page = scaled(image, width, bothScale);
  if (page.isNull()) return false;
  // The page already has the requested width, so StarBitmap does not scale it again.
  StarBitmap bitmap(page, width, diffusion);
  std::optional<std::vector<uint8_t>> stream;
  if (isRaster()) {
    stream = bitmap.getImageDataForPrinting(true);
    if (!stream) return false;
    // Enter raster mode, print the lines, leave it again.
    append(commands_, {0x1B, 0x2A, 0x72, 0x41});
    commands_.insert(commands_.end(), stream->begin(), stream->end());
    append(commands_, {0x1B, 0x2A, 0x72, 0x42});
    return true;
  }
  // ESC/POS gets the uncompressed band stream without page mode; dot impact gets 8-dot bit images.
  stream = isEscPos() ? bitmap.getImageMiniDataForPrinting(false, false) : bitmap.getImageImpactPrinterForPrinting();
  if (!stream) return false;
  commands_.insert(commands_.end(), stream->begin(), stream->end());
  return true;
}

void CommandBuilder::appendCutPaper(CutPaperAction action) {
  if (isEscPos()) {
    // PartialCutWithFeed writes GS V 0x42 0; FullCut writes GS V 0.
    const bool feed = action == CutPaperAction::FullCutWithFeed || action == CutPaperAction::PartialCutWithFeed;
    const bool partial = action == CutPaperAction::PartialCut || action == CutPaperAction::PartialCutWithFeed;
    if (feed) {
      append(commands_, {0x1D, 0x56, uint8_t(partial ? 0x42 : 0x41), 0x00});
    } else {
      append(commands_, {0x1D, 0x56, uint8_t(partial ? 0x01 : 0x00)});
    }
    return;
  }
  // The Star cut takes the action's enum value, 0 to 3, as its argument.
  append(commands_, {0x1B, 0x64, uint8_t(action)});
}

void CommandBuilder::endDocument() {}

}  // namespace quorlane::star
