// The flight's side of the screens that open over it (SpaceflightMenu):
// the cockpit's comm movie, the cockpit the hooks answer for, the applied
// control type and the player's mouse triggers. Installed with the game's
// modules, removed with them. Main thread only.
#pragma once

namespace FlightMenuHooks {

void install();
void remove();

}  // namespace FlightMenuHooks
