/*
 * Writes colour lists as CMAP chunks of byte triples, or a NAME chunk in their place, into a
 * parent form or a standalone file.
 */
#include "databuild/PaletteWriter.h"

#include "databuild/DataBuildError.h"

namespace databuild {

void addPalette(IffForm& parent, const std::vector<Rgb>& colors) {
  // Checked before the form is opened, so a refused palette leaves the parent unchanged; 256
  // colours pass, 257 throw.
  if (colors.size() > kMaxPaletteColors)
    throw DataBuildError("a palette of " + std::to_string(colors.size()) + " colours (at most 256)");
  IffChunk& map = parent.form("PAL ").chunk("CMAP");
  for (const Rgb& color : colors) map.u8(color.r).u8(color.g).u8(color.b);
}

void addPaletteName(IffForm& parent, const std::string& name) { parent.form("PAL ").chunk("NAME").str(name); }

std::vector<uint8_t> paletteFile(const std::vector<Rgb>& colors) {
  IffForm root("PAL ");
  if (colors.size() > kMaxPaletteColors)
    throw DataBuildError("a palette of " + std::to_string(colors.size()) + " colours (at most 256)");
  IffChunk& map = root.chunk("CMAP");
  for (const Rgb& color : colors) map.u8(color.r).u8(color.g).u8(color.b);
  return root.bytes();
}

}  // namespace databuild
