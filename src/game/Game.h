// The game module: turns the installed platform into a running game.
// Game::init (program start-up) registers the shutdown record "Game::remove",
// reads the game options and registers the file types; Game::run installs
// the game modules, pushes the first windows and runs the frame loop until
// the quit flag is set or the window stack is empty; Game::remove (exit
// chain, after the window stack's own record) tears the game modules down.
//
// File-level state only; main thread only. Nothing here reports on its own:
// every step reports through the module it calls.
#pragma once

#include <cstdint>

class Appearance;
class Iff;
class MenuElement;

namespace Game {

constexpr const char* kTitle = "Velmorin: Keldrane";
constexpr const char* kVersion = "VKR 1.16.01 TARN";
// The font the movie windows draw subtitles with.
constexpr const char* kSubtitleFont = "eurose20";

void init();
// install, then mainLoop.
void run();
void install();
// One pass is one frame; ends before drawing when the pump sees the quit
// flag, and without a final draw when the window stack empties.
void mainLoop();
void remove();

// The rasterizer's per-frame operation.
void beginFrame();
// Called by the rasterizer binding before the window stack hears of a
// display change; the game has nothing to adjust.
void resize(int32_t oldWidth, int32_t oldHeight, int32_t oldDepth, int32_t newWidth, int32_t newHeight,
            int32_t newDepth);
// Ends the frame loop after the current frame (game screens).
void requestQuit();
// The appearance factory's hook (installed by init): builds with
// Appearance::create and adds no kinds of its own.
Appearance* createAppearance(const char* name, Iff& iff, float scale);
// The menus' hook for each child element of a FORM SUBS (installed by
// init): builds with MenuElement::create and adds no kinds of its own.
MenuElement* createMenuElement(MenuElement* parent, int32_t width, int32_t height, Iff* iff);

// Set by install; null before.
const char* getSubtitleFontName();

}  // namespace Game
