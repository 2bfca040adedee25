// "brennickspiralattack": the attack that three class-7 ships fly together
// (the leader recruits two free class-7 wingmates, they pull away, roll in
// and spiral at the target). Only class-7 ships carry it (createManeuver
// refuses it on others). It needs the wings and the fighter control; until
// they join it is never applicable and, when run, finishes at once.
// Main thread only.
#pragma once

#include "game/flight/Maneuver.h"

class BrennickSpiralAttack : public Maneuver {
 public:
  using Maneuver::Maneuver;
  bool isApplicable(SpaceObject*, float, float, float, float) override { return false; }
  bool update(float) override { return true; }
};
