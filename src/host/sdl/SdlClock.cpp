/*
 * Passes each clock call straight to SDL: performance counter and its frequency, and milliseconds
 * for ticks and sleep.
 */
#include "host/sdl/SdlClock.h"

#include <SDL.h>

namespace host {

uint64_t SdlClock::counter() { return SDL_GetPerformanceCounter(); }
uint64_t SdlClock::frequency() { return SDL_GetPerformanceFrequency(); }
uint32_t SdlClock::ticks() { return SDL_GetTicks(); }
void SdlClock::sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

}  // namespace host
