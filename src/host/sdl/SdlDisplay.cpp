/*
 * Owns the SDL window and turns 16-bit frames into what it shows. Opening and closing the window
 * also queues the matching messages and tells the input devices about focus. Renderer and texture
 * are made by the first frame that needs them and go with the window, while the gamma tables
 * belong to the display and outlast it.
 */
#include "host/sdl/SdlDisplay.h"

#include <SDL.h>

#include <string>

#include "host/FloatingPoint.h"
#include "host/Windows1252.h"
#include "host/sdl/SdlEvents.h"

namespace host {

namespace {

constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;

}  // namespace

// The identity ramp fills the colour tables, so frames show correctly before a ramp is set.
SdlDisplay::SdlDisplay(SdlEvents& events) : events_(events) { setGammaRamp(identityGammaRamp()); }

SdlDisplay::~SdlDisplay() { closeWindow(); }

bool SdlDisplay::openWindow(const char* title, int32_t width, int32_t height, bool framed) {
  if (window_) return false;
  DefaultFloatingPointScope defaults;
  const std::string utf8Title = windows1252ToUtf8(title ? title : "");
  window_ = SDL_CreateWindow(utf8Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width > 0 ? width : kDefaultWidth, height > 0 ? height : kDefaultHeight,
                             SDL_WINDOW_SHOWN | (framed ? 0u : static_cast<uint32_t>(SDL_WINDOW_BORDERLESS)));
  if (!window_) return false;
  // SDL sends text input events only while this is on, and the Char messages for printable
  // characters come from them.
  SDL_StartTextInput();
  events_.queueMessage({MessageType::Create, 0, 0, 0});
  // A desktop without a window manager never reports focus: the new window
  // counts as active, as it would on the design's platform.
  events_.queueMessage({MessageType::Activate, 1, 0, 0});
  events_.queueMessage({MessageType::AppActivate, 1, 0, 0});
  events_.input().focusChanged(true);
  return true;
}

void SdlDisplay::closeWindow() {
  if (!window_) return;
  // The order matters: destroying a renderer also frees its textures, so the texture goes first
  // and the window last. Clearing the pointers lets a later window start afresh and makes a second
  // close do nothing.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  events_.input().focusChanged(false);
  events_.queueMessage({MessageType::Destroy, 0, 0, 0});
}

void SdlDisplay::minimizeWindow() {
  if (window_) SDL_MinimizeWindow(window_);
}

void SdlDisplay::raiseWindow() {
  if (window_) SDL_RaiseWindow(window_);
}

void SdlDisplay::setCursor(CursorShape shape) { SDL_ShowCursor(shape == CursorShape::Arrow ? SDL_ENABLE : SDL_DISABLE); }

void SdlDisplay::setKeyboardGrab(bool grab) {
  if (window_) SDL_SetWindowKeyboardGrab(window_, grab ? SDL_TRUE : SDL_FALSE);
}

// The pitch counts pixels, not bytes, and may exceed the width. A frame that cannot be shown is
// dropped, and a renderer or texture that could not be made is tried again with the next frame.
void SdlDisplay::present(const uint16_t* pixels, int32_t width, int32_t height, int32_t pitchPixels) {
  if (!window_ || !pixels || width <= 0 || height <= 0 || pitchPixels < width) return;
  if (!renderer_) {
    DefaultFloatingPointScope defaults;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return;
  }
  if (!texture_ || width != textureWidth_ || height != textureHeight_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) return;
    textureWidth_ = width;
    textureHeight_ = height;
    // SDL scales this size to the window and leaves bars where the shape differs; the clear below
    // paints them.
    SDL_RenderSetLogicalSize(renderer_, width, height);
  }
  // Gamma goes on here, on the way to the screen, so the frame itself stays exact.
  void* texels = nullptr;
  int texturePitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &texels, &texturePitch) != 0) return;
  for (int32_t row = 0; row < height; ++row) {
    const uint16_t* source = pixels + static_cast<ptrdiff_t>(row) * pitchPixels;
    // SDL gives the texture's pitch in bytes, and it may be more than four per pixel, so rows are
    // stepped in bytes.
    uint32_t* target =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + static_cast<ptrdiff_t>(row) * texturePitch);
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t pixel = source[x];
      // With the identity ramp, 0xF81F splits into red 31, green 0, blue 31 and gives 0xFFFF00FF.
      target[x] = presentRed_[pixel >> 11] | presentGreen_[(pixel >> 5) & 63] | presentBlue_[pixel & 31];
    }
  }
  SDL_UnlockTexture(texture_);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlDisplay::setGammaRamp(const GammaRamp& ramp) {
  for (uint32_t v = 0; v < 32; ++v) {
    // Repeating the top bits in the low ones spreads 5 bits over the whole of 0 to 255: 31 becomes
    // 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    const uint32_t wide = (v << 3) | (v >> 2);
    // The red table alone carries the opaque alpha, so combining the three parts sets it once.
    presentRed_[v] = 0xFF000000u | static_cast<uint32_t>(ramp[wide]) << 16;
    presentBlue_[v] = ramp[wide];
  }
  for (uint32_t v = 0; v < 64; ++v) presentGreen_[v] = static_cast<uint32_t>(ramp[(v << 2) | (v >> 4)]) << 8;
}

}  // namespace host
