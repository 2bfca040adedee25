// The software card's textures as the block loops read them: every format
// expanded to ARGB, (side + 1) x (side + 1) texels with the last row and
// column repeating the first (so a bilinear fetch never wraps). A texture is
// expanded when it is first drawn with after its texels, or for a palettised
// one the palette, changed; the expansions of recently used textures are
// kept, so switching between a few textures (each with its own palette)
// costs a look-up, not an expansion.
//
// Textures drawn with their alpha alone (the alpha-texture combine with
// bilinear filtering) also get their alpha quads: at each texel's place one
// 32-bit word holding the alphas of the texel, its right neighbour, the one
// below and the one below right (bytes 0 to 3), so one read fetches what
// the filter weighs.
//
// The card tells the cache of every write to texture memory (forget); a
// palettised texture is kept with the palette it was expanded with and
// expanded again when drawn with another.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/Accelerator.h"

namespace host::accel {

class TextureCache {
 public:
  // The most 32-bit words the kept expansions and alpha quads hold together
  // (a 256 x 256 texture takes 257 x 257 of each): 16 MB.
  static constexpr size_t kMaxTexels = size_t{4} << 20;

  struct Found {
    const uint32_t* texels = nullptr;
    const uint32_t* alphaQuads = nullptr;  // null unless asked for
  };
  // The expansion of the texture of `size` texels a side at `texels` (the
  // card's texture memory at `address`), made now if none is kept, and
  // with alphaQuads its alpha quads; palette: the 256 ARGB entries, read
  // for Palette8 only.
  Found find(uint32_t address, TextureFormat format, int32_t size, const uint8_t* texels, const uint32_t* palette,
             bool alphaQuads);
  // Drops every expansion of texels in [address, address + bytes).
  void forget(uint32_t address, uint32_t bytes);
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    uint32_t address = 0;
    TextureFormat format = TextureFormat::Palette8;
    int32_t size = 0;
    uint64_t lastUse = 0;
    std::vector<uint32_t> texels;
    std::vector<uint32_t> alphaQuads;  // empty until asked for
    std::array<uint32_t, 256> palette{};  // Palette8: the palette it was expanded with
  };

  static void expand(Entry& entry, const uint8_t* texels, const uint32_t* palette);
  static void makeAlphaQuads(Entry& entry);
  size_t held() const;

  std::vector<Entry> entries_;
  uint64_t uses_ = 0;
};

}  // namespace host::accel
