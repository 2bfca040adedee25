// Planetoid (object kind 5): a moon, asteroid or planet body placed by the
// sector loader. It never moves (its step neither integrates nor steps its
// children), and while the player's ship is within 1.5 radii of it, it tints
// the clear colour of the frame toward (31, 63, 127), fully inside 1.25
// radii. Leaving the zone keeps the last colour set; with two planetoids
// near, the one stepped last wins. Damped, mass 1e11. Main thread only.
#pragma once

#include "game/flight/SpaceObject.h"

class Planetoid : public SpaceObject {
 public:
  static constexpr float kMass = 1e11f;
  static constexpr float kInnerRadii = 1.25f;
  static constexpr float kOuterRadii = 1.5f;
  static constexpr int32_t kRed = 31;
  static constexpr int32_t kGreen = 63;
  static constexpr int32_t kBlue = 127;

  Planetoid();
  ~Planetoid() override;

  // Answers true always.
  bool alter(float dt) override;
};
