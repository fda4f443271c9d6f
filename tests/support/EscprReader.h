#pragma once
// Reads an ESC/P-R job the way an Epson inkjet does and rebuilds every page
// as an RGB raster of the job's print area: the packet-mode exit, resets,
// remote-mode blocks, job and quality settings, pages with raw or run-length
// bands placed where they say. Anything it does not understand, and any band
// outside the print area, is an error, so tests catch stray bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace quorlane::test {

struct EscprRemoteCommand {
  std::string name;  // two letters, e.g. "TI"
  std::vector<uint8_t> parameters;
};

struct EscprPage {
  int width = 0, height = 0;
  // Red, green, blue per pixel; rows no band reached are white.
  std::vector<uint8_t> rgb;
  int bands = 0;
  bool ended = false;  // "endp" arrived
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct EscprDocument {
  bool leftPacketMode = false;
  int resets = 0;
  std::vector<EscprRemoteCommand> remote;  // every remote command, in order
  std::vector<std::string> commands;       // names of the other commands, in order
  // "setj"
  int paperWidth = 0, paperHeight = 0;
  int topMargin = 0, leftMargin = 0;
  int areaWidth = 0, areaHeight = 0;
  int dpi = 0;
  int direction = 0;
  // "setq"
  int mediaType = -1, quality = 0, monochrome = 0;
  int brightness = 0, contrast = 0, saturation = 0;
  int colorPlane = 0;
  std::vector<EscprPage> pages;
  bool jobEnded = false;
  std::string error;  // empty when the whole stream read cleanly

  const EscprRemoteCommand* remoteCommand(const std::string& name) const;
};

EscprDocument readEscpr(const std::vector<uint8_t>& bytes);

}  // namespace quorlane::test
