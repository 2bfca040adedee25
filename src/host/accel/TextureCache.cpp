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
  const size_t stride = static_cast<size_t>(entry.size) + 1;
  entry.texels.resize(stride * stride);
  uint32_t* out = entry.texels.data();
  switch (entry.format) {
    case TextureFormat::Palette8:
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

const uint32_t* TextureCache::find(uint32_t address, TextureFormat format, int32_t size, const uint8_t* texels,
                                   const uint32_t* palette) {
  ++uses_;
  for (Entry& entry : entries_) {
    if (entry.address != address || entry.format != format || entry.size != size) continue;
    if (format == TextureFormat::Palette8 &&
        std::memcmp(entry.palette.data(), palette, sizeof(uint32_t) * entry.palette.size()) != 0) {
      expand(entry, texels, palette);
    }
    entry.lastUse = uses_;
    return entry.texels.data();
  }
  const size_t stride = static_cast<size_t>(size) + 1;
  size_t held = stride * stride;
  for (const Entry& entry : entries_) held += entry.texels.size();
  // The least recently used go first until the new one fits.
  while (held > kMaxTexels && !entries_.empty()) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    held -= oldest->texels.size();
    entries_.erase(oldest);
  }
  Entry& entry = entries_.emplace_back();
  entry.address = address;
  entry.format = format;
  entry.size = size;
  entry.lastUse = uses_;
  expand(entry, texels, palette);
  return entry.texels.data();
}

void TextureCache::forget(uint32_t address, uint32_t bytes) {
  const uint64_t end = static_cast<uint64_t>(address) + bytes;
  std::erase_if(entries_, [&](const Entry& entry) {
    const uint64_t entryEnd = static_cast<uint64_t>(entry.address) + textureBytes(entry.format, entry.size);
    return entry.address < end && address < entryEnd;
  });
}

}  // namespace host::accel
