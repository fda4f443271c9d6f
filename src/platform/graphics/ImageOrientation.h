#pragma once
// How a stored bitmap must be turned or mirrored to stand upright, numbered
// as in EXIF: the stored pixels are "Up" when they need nothing.

namespace quorlane::gfx {

enum class ImageOrientation {
  Up = 1,
  UpMirrored = 2,     // mirrored left to right
  Down = 3,           // turned by 180°
  DownMirrored = 4,   // mirrored top to bottom
  LeftMirrored = 5,   // mirrored along the main diagonal
  Right = 6,          // needs a quarter turn clockwise
  RightMirrored = 7,  // mirrored along the other diagonal
  Left = 8,           // needs a quarter turn counter-clockwise
};

// An EXIF orientation value; anything outside 1..8 is Up.
inline ImageOrientation orientationFromExif(int value) {
  return value >= 1 && value <= 8 ? static_cast<ImageOrientation>(value) : ImageOrientation::Up;
}

// The four orientations whose upright picture is the stored one turned on its side.
inline bool swapsAxes(ImageOrientation o) { return static_cast<int>(o) >= 5; }

}  // namespace quorlane::gfx
