// TargetPriorityList: the target list of a powered control: an
// AIPriorityList that takes only existing, active objects that are not
// capital ships, and chooses a target among a roaming candidate (a far one,
// by coin tosses), the least attacked one, the head and the player's ship:
// each scores its priority less 30 per object that aims at it, the player's
// ship 300 more while fewer than two aim at it. A list of one element
// answers it without drawing random numbers. Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/AIPriorityList.h"

class TargetPriorityList : public AIPriorityList {
 public:
  static constexpr float kAttackerPenalty = 30.0f;
  static constexpr float kPlayerBonus = 300.0f;
  static constexpr int32_t kPlayerBonusBelow = 2;

  explicit TargetPriorityList(Object* owner) : AIPriorityList(owner) {}

  void add(Object* object, int32_t priority) override;
  // Null for an empty list.
  Object* chooseTarget();

  // The number of objects that aim at the object: the count of its
  // control's threat list, 0 without a control.
  static int32_t attackersOf(Object* object);
};
