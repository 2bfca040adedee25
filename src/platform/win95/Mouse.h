// Mouse: the program's one cursor. It keeps the cursor's position in screen
// pixels, the inclusive rectangle the cursor stays in, and the bitmap frame
// drawn for it. Every cursor move and cursor-button press enters the window
// stack through here, whatever device made it: dinput::poll calls it for
// the mouse, the arrow keys and the joystick, and screens warp the cursor
// with postMove.
//
// The window stack clears the cursor bitmap before each frame's end-of-frame
// event, so a screen that wants a cursor sets it every frame; the bitmap is
// not owned (a Bitmap that is the cursor clears it when destroyed).
// Installed by os::install; main thread only.
#pragma once

#include <cstdint>

class Bitmap;

namespace Mouse {

// Reads the number of mouse buttons (none is fatal "Mouse::install no mouse
// found") and adds the exit-chain record "mouse" the first time; every call
// sets the clip rectangle to the whole screen.
void install();
// The exit-chain function: forgets the cursor and the button count.
void remove();
bool installed();
int32_t getButtonCount();

// Stores the rectangle and pulls the cursor into it without an event.
void setClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Each out-pointer may be null.
void getClip(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
// The whole screen of the current display (after every display change).
void resetClip();

// Moves the cursor (clamped into the clip rectangle) and posts a cursor-moved
// event carrying the new position.
void postMove(int32_t x, int32_t y);
// Cursor-button events: 0 left, 1 right, 2 and 3 the further buttons.
void postButtonDown(int32_t button);
void postButtonUp(int32_t button);

// What is drawn for the cursor (null: nothing).
void setCursor(Bitmap* bitmap, int32_t frame);
Bitmap* getCursorBitmap();
int32_t getCursorFrame();
// Draws the cursor frame at the cursor position (the bitmap's hot spot
// applies); last in the frame.
void drawCursor();

// The cursor position that every posted event carries.
int32_t getX();
int32_t getY();
// Places the cursor without clamping or an event (test fixtures that stand
// in for a device).
void setPosition(int32_t x, int32_t y);

}  // namespace Mouse
