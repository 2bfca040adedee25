/*
 * Keeps expanded copies of textures in a list searched by address, format and size. find looks for
 * an entry, expands it again if its palette differs, drops old entries to make room and adds what
 * is absent. Texel contents are not compared, so a write to texture memory must reach forget
 * before the next find. The pointers handed out lead into an entry's own vectors and must not be
 * used once that entry is dropped.
 */
#include "host/accel/TextureCache.h"

#include <algorithm>
#include <cstring>

namespace host::accel {

namespace {

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }

uint32_t load16(const uint8_t* texels, size_t index) {
  uint16_t texel;
  std::memcpy(&texel, texels + 2 * index, sizeof texel);
  return texel;
}

// A side of 2 gives rows of texel indices 0 1 0, 2 3 2 and 0 1 0. The last row is copied from the
// finished first one, so the corner is filled as well.
template <typename Convert>
void expandWith(uint32_t* out, int32_t size, Convert convert) {
  const size_t side = static_cast<size_t>(size), stride = side + 1;
  for (size_t y = 0; y < side; ++y) {
    uint32_t* row = out + y * stride;
    for (size_t x = 0; x < side; ++x) row[x] = convert(y * side + x);
    row[side] = row[0];
  }
  std::copy_n(out, stride, out + side * stride);
}

}  // namespace

void TextureCache::expand(Entry& entry, const uint8_t* texels, const uint32_t* palette) {
  entry.alphaQuads.clear();  // made again from the new texels when asked for
  const size_t stride = static_cast<size_t>(entry.size) + 1;
  entry.texels.resize(stride * stride);
  uint32_t* out = entry.texels.data();
  switch (entry.format) {
    case TextureFormat::Palette8:
      // find compares this copy with the palette of the next draw to decide whether the expansion
      // still holds.
      std::copy_n(palette, 256, entry.palette.begin());
      expandWith(out, entry.size, [&](size_t i) { return 0xFF000000u | palette[texels[i]]; });
      break;
    case TextureFormat::Argb1555:
      expandWith(out, entry.size, [&](size_t i) {
        const uint32_t t = load16(texels, i);
        return argb((t & 0x8000) ? 255 : 0, widen5((t >> 10) & 31), widen5((t >> 5) & 31), widen5(t & 31));
      });
      break;
    case TextureFormat::Argb4444:
      expandWith(out, entry.size, [&](size_t i) {
        const uint32_t t = load16(texels, i);
        return argb((t >> 12) * 17, ((t >> 8) & 15) * 17, ((t >> 4) & 15) * 17, (t & 15) * 17);
      });
      break;
    case TextureFormat::Alpha8:
      expandWith(out, entry.size, [&](size_t i) { return argb(texels[i], 255, 255, 255); });
      break;
  }
}

void TextureCache::makeAlphaQuads(Entry& entry) {
  const size_t side = static_cast<size_t>(entry.size), stride = side + 1;
  entry.alphaQuads.assign(stride * stride, 0);
  // A bilinear fetch starts at a texel of the first side x side; its
  // neighbours are in the repeated row and column where they wrap.
  auto alpha = [&](size_t x, size_t y) { return entry.texels[y * stride + x] >> 24; };
  for (size_t y = 0; y < side; ++y) {
    for (size_t x = 0; x < side; ++x) {
      entry.alphaQuads[y * stride + x] =
          alpha(x, y) | (alpha(x + 1, y) << 8) | (alpha(x, y + 1) << 16) | (alpha(x + 1, y + 1) << 24);
    }
  }
}

size_t TextureCache::held() const {
  size_t words = 0;
  for (const Entry& entry : entries_) words += entry.texels.size() + entry.alphaQuads.size();
  return words;
}

TextureCache::Found TextureCache::find(uint32_t address, TextureFormat format, int32_t size, const uint8_t* texels,
                                       const uint32_t* palette, bool alphaQuads) {
  ++uses_;
  Entry* found = nullptr;
  for (Entry& entry : entries_) {
    if (entry.address != address || entry.format != format || entry.size != size) continue;
    if (format == TextureFormat::Palette8 &&
        std::memcmp(entry.palette.data(), palette, sizeof(uint32_t) * entry.palette.size()) != 0) {
      expand(entry, texels, palette);
    }
    found = &entry;
    break;
  }
  const size_t stride = static_cast<size_t>(size) + 1;
  const size_t words = stride * stride;
  // The expansion counts if there is no entry, the quads if they are wanted and not there; a side
  // of 256 costs 66049 words for each. An entry just expanded again has lost its quads, so they
  // count anew.
  const size_t adding = (found ? 0 : words) + (alphaQuads && (!found || found->alphaQuads.empty()) ? words : 0);
  if (adding != 0) {
    // The least recently used go first until what is added fits.
    size_t total = held() + adding;
    // The entry in use is never chosen, so the loop ends when it is alone, or when the list is
    // empty, even if the total is still above the limit.
    while (total > kMaxTexels && entries_.size() > (found ? 1u : 0u)) {
      auto oldest = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (&*it != found && (oldest == entries_.end() || it->lastUse < oldest->lastUse)) oldest = it;
      }
      total -= oldest->texels.size() + oldest->alphaQuads.size();
      // Worked out before the erase, while oldest still points at the entry to be dropped.
      const bool before = found != nullptr && &*oldest < found;
      entries_.erase(oldest);
      if (before) --found;  // the entries after the erased one moved down
    }
  }
  if (found == nullptr) {
    found = &entries_.emplace_back();
    found->address = address;
    found->format = format;
    found->size = size;
    expand(*found, texels, palette);
  }
  found->lastUse = uses_;
  if (alphaQuads && found->alphaQuads.empty()) makeAlphaQuads(*found);
  return {found->texels.data(), alphaQuads ? found->alphaQuads.data() : nullptr};
}

void TextureCache::forget(uint32_t address, uint32_t bytes) {
  // In 64 bits the sum cannot wrap at the top of the address range. Both ranges exclude their end:
  // a texture of 512 bytes at 1000 is dropped by a write at 1511 but not by one at 1512.
  const uint64_t end = static_cast<uint64_t>(address) + bytes;
  std::erase_if(entries_, [&](const Entry& entry) {
    const uint64_t entryEnd = static_cast<uint64_t>(entry.address) + textureBytes(entry.format, entry.size);
    return entry.address < end && address < entryEnd;
  });
}

}  // namespace host::accel
