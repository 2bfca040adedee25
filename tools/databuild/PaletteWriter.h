// Building palettes: FORM "PAL " holding CHUNK "CMAP" (count x 3 bytes red,
// green, blue), either as a palette file of its own (file type FT_PALETTE,
// "pal\<name>.pal") or inside another asset; or FORM "PAL " holding CHUNK
// "NAME", which names a shared palette file instead of carrying colours.
//
//     databuild::addPalette(bitmapForm, {{0, 0, 0}, {255, 255, 255}});
//     databuild::addPaletteName(frameForm, "mouse");
//     archive.add("pal\\mouse.pal", databuild::paletteFile(colours));
//
// More than 256 colours throws DataBuildError: the game refuses them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

constexpr size_t kMaxPaletteColors = 256;

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

// Appends FORM "PAL " { CHUNK "CMAP" } to the parent.
void addPalette(IffForm& parent, const std::vector<Rgb>& colors);
// Appends FORM "PAL " { CHUNK "NAME" } to the parent.
void addPaletteName(IffForm& parent, const std::string& name);
// A palette file.
std::vector<uint8_t> paletteFile(const std::vector<Rgb>& colors);

}  // namespace databuild
