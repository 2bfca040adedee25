// The material reader on untrusted bytes: Material::load of the input as a
// material file, then what the rasterizer would do with what was kept: the
// plug-in's texel conversions of its picture into a staging buffer of the
// plug-in's size (so a side the loader lets through can never convert past
// it), and the animation's frame choice on a material clock moved by an
// amount from the input. A broken file must end in the fatal report (which
// returns under the fuzzer) and never in a crash, a hang or an access
// outside the picture, its palette or the frames.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Palette.h"
#include "platform/win95/gl_accel/TextureTexels.h"

namespace {

// The plug-in's staging buffer, with nothing after it.
std::vector<uint16_t> staging(TextureTexels::kMaxTexels);
volatile uint32_t sink;

void convert(BitmapMaterial& bitmap) {
  const int32_t side = bitmap.getSide();
  if (bitmap.getPixels() == nullptr) return;
  const Palette* palette = bitmap.getPalette();
  const uint8_t* rgb = palette != nullptr ? palette->getColors() : nullptr;
  const int32_t colors = palette != nullptr ? palette->getCount() : 0;
  if (bitmap.getAlpha() != nullptr) {
    TextureTexels::convertArgb4444(bitmap.getPixels(), bitmap.getAlpha(), side, side, rgb, colors,
                                   bitmap.isColor0Transparent(), staging.data());
  } else if (bitmap.isColor0Transparent()) {
    TextureTexels::convertArgb1555(bitmap.getPixels(), side, side, rgb, colors, true, staging.data());
  } else {
    TextureTexels::convertPalette8(bitmap.getPixels(), side, side, reinterpret_cast<uint8_t*>(staging.data()));
  }
  sink = staging[0];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  MemoryManager::install();
  // No file layer: the frames and palettes an input names are simply not
  // found (the missing-file report returns).
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  startFuzzInput();
  FuzzIff input(data, size);
  Material* material = Material::load(42, input.iff);
  if (material == nullptr) return 0;
  switch (material->getKind()) {
    case Material::kBitmap:
      convert(*static_cast<BitmapMaterial*>(material));
      break;
    case Material::kAlpha: {
      auto* alpha = static_cast<AlphaMaterial*>(material);
      if (alpha->getAlpha() != nullptr)
        TextureTexels::convertAlpha8(alpha->getAlpha(), alpha->getSide(), alpha->getSide(),
                                     reinterpret_cast<uint8_t*>(staging.data()));
      break;
    }
    case Material::kAnimated: {
      auto* animation = static_cast<AnimatedMaterial*>(material);
      float step = 0.0f;
      if (size >= sizeof step) std::memcpy(&step, data + size - sizeof step, sizeof step);
      Material::advanceClock(step);
      const int32_t frame = animation->currentFrame();
      if (animation->getFrameCount() > 0 && (frame < 0 || frame >= animation->getFrameCount())) __builtin_trap();
      sink = uint32_t(frame);
      animation->getHandle();
      break;
    }
    default:
      break;
  }
  Material::release(material);
  return 0;
}
