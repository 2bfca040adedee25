// SDL's key scancodes as DirectInput scan codes (the codes the game's key
// bindings and window events use). The extended keys keep DirectInput's
// codes (right Control 157, right Alt 184, the arrows 200, 203, 205, 208,
// the keypad's Enter 156 and divide 181); Pause becomes the pair that the
// design's keyboard reports for it: left Control (29) followed by Num Lock
// (69), both with the same up or down state.
#pragma once

#include <cstdint>

namespace host {

// Most keys a single SDL scancode becomes.
constexpr int32_t kMaxKeysPerScancode = 2;

// The DirectInput codes of the scancode, in the order they are reported;
// answers how many (0 for keys DirectInput has no code for).
int32_t directInputKeys(int32_t sdlScancode, uint8_t (&keys)[kMaxKeysPerScancode]);

}  // namespace host
