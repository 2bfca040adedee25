/*
 * Keeps unsuitable objects out of an AI priority list and picks which of its elements to attack.
 * chooseTarget walks the list once from the head to find its candidates, then weighs their
 * priorities against how many objects already aim at them, so that attackers spread out. Coin
 * tosses during the walk let equal lists give different answers.
 */
#include "game/flight/TargetPriorityList.h"

#include <initializer_list>

#include "engine/graphics/Object.h"
#include "engine/graphics/Xform.h"
#include "game/flight/AIRules.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceControl.h"

namespace {

float distanceSquared(const Object* a, const Object* b) {
  if (a == nullptr || b == nullptr) return 0.0f;
  const Xform& p = a->getWorld();
  const Xform& q = b->getWorld();
  return Vector::distance(Vector(p.m[3], p.m[7], p.m[11]), Vector(q.m[3], q.m[7], q.m[11]));
}

bool coinToss() { return aiRandom(2) == 0; }

}  // namespace

void TargetPriorityList::add(Object* object, int32_t priority) {
  if (object == nullptr || !object->isActive() || object->getObjectType() == OBJECT_CAPITAL_SHIP) return;
  AIPriorityList::add(object, priority);
}

int32_t TargetPriorityList::attackersOf(Object* object) {
  if (object == nullptr) return 0;
  auto* control = dynamic_cast<SpaceControl*>(object->getControl());
  return control != nullptr && control->getThreatList() != nullptr ? control->getThreatList()->getCount() : 0;
}

Object* TargetPriorityList::chooseTarget() {
  const PriorityElement* first = getHead();
  if (first == nullptr) return nullptr;
  Object* const self = getOwner();
  Object* const player = FlightHooks::playerShip();

  const PriorityElement* roaming = first;
  float roamingDistance = distanceSquared(self, objectOf(first));
  const PriorityElement* leastAttacked = first;
  int32_t fewest = attackersOf(objectOf(first));
  const PriorityElement* playerElement = player != nullptr && objectOf(first) == player ? first : nullptr;

  for (const PriorityElement* at = first->next; at != nullptr; at = at->next) {
    Object* object = objectOf(at);
    if (object == nullptr) continue;
    const float d = distanceSquared(self, object);
    // The toss comes first, so a number is drawn for each element that gets here; testing the
    // distance first would change how many draws are made.
    if (coinToss() && d > roamingDistance) {
      roaming = at;
      roamingDistance = d;
    }
    if (object->getControl() != nullptr) {
      const int32_t attackers = attackersOf(object);
      if (attackers < fewest) {
        fewest = attackers;
        leastAttacked = at;
      }
    } else if (coinToss()) {
      // An object without a control counts as unattacked. No later count can be below 0, so just
      // another won toss replaces it.
      fewest = 0;
      leastAttacked = at;
    }
    if (player != nullptr && object == player) playerElement = at;
  }
  if (roaming == first && leastAttacked == first) return objectOf(first);

  const auto score = [](const PriorityElement* element) {
    // Priority 100 with two attackers scores 100 - 60 = 40 and loses to priority 50 with none.
    return float(element->priority) - kAttackerPenalty * float(attackersOf(objectOf(element)));
  };
  const PriorityElement* best = roaming;
  float bestScore = score(roaming);
  for (const PriorityElement* candidate : {leastAttacked, first}) {
    const float s = score(candidate);
    // A tie keeps the earlier candidate: the roaming one, then the least attacked, then the head.
    if (s > bestScore) {
      best = candidate;
      bestScore = s;
    }
  }
  if (playerElement != nullptr) {
    // The player's priority is taken without the attacker penalty here: 50 becomes 350 with one
    // attacker and stays 50 with two.
    const float bonus = attackersOf(player) < kPlayerBonusBelow ? kPlayerBonus : 0.0f;
    if (float(playerElement->priority) + bonus > bestScore) best = playerElement;
  }
  return objectOf(best);
}
