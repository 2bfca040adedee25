// FlightHooks: what the flight core asks of flight modules that are not part
// of the program yet. Each is a named hook that its module installs when it
// joins (from Game::install or its own install); until then a call does
// nothing, or answers the neutral value given here, so a flight runs headless
// without them:
//
//   combat        createExplosion (ExplodingObject::createExplosion: null,
//                 nothing started), createDebris (the debris of a dying
//                 object: none)
//   effects       createEffect (the effect factory; kind 0 is the flash of an
//                 object that wakes up or goes to sleep: none)
//   flight screen showDeathView (view 11 follows the explosion: nothing),
//                 playerShip (the player's ship: none)
//   cockpit       sphereVisible (Cockpit::sphereVisible, whether the cockpit
//                 view sees a world sphere: everything is seen)
//   capital ships nextSubTarget / prevSubTarget (CapitalShip::nextSubTarget
//                 and prevSubTarget; a null component asks for the first:
//                 no components)
//   ships         shipTypeNameId (the "TargetIds" string of a ship's type) and
//                 pilotCallsignId (the callsign string of the pilot of a
//                 powered object's control): -1, the object's name is shown
//   field manager fieldUpdate (CFieldManager::update of a world list),
//                 fieldReturn (CFieldManager::returnObject: a managed field
//                 object leaving for a jump goes back to the grid: false)
//   collisions    collisionInstall, collisionRemove, collisionProcess,
//                 collisionAddObject, collisionRemoveObject (CCollisionManager)
//   debug marks   debugPrimInstall, debugPrimRemove (the debug-primitive pool)
//   formations    formationInstall, formationRemove (FormationManager)
//
// Main thread only.
#pragma once

#include <cstdint>

class Object;
class ObjectList;
class SpaceObject;
class Vector;

namespace FlightHooks {

struct Services {
  Object* (*createExplosion)(int32_t type, SpaceObject* at) = nullptr;
  void (*createDebris)(SpaceObject* dying) = nullptr;
  Object* (*createEffect)(int32_t kind, Object* at) = nullptr;
  void (*showDeathView)(Object* explosion) = nullptr;
  Object* (*playerShip)() = nullptr;
  bool (*sphereVisible)(const Vector& center, float radius) = nullptr;
  Object* (*nextSubTarget)(Object* capitalShip, Object* component) = nullptr;
  Object* (*prevSubTarget)(Object* capitalShip, Object* component) = nullptr;
  int32_t (*shipTypeNameId)(const SpaceObject* ship) = nullptr;
  int32_t (*pilotCallsignId)(const SpaceObject* object) = nullptr;
  void (*fieldUpdate)(ObjectList& list) = nullptr;
  bool (*fieldReturn)(Object* object) = nullptr;
  void (*collisionInstall)() = nullptr;
  void (*collisionRemove)() = nullptr;
  void (*collisionProcess)(float dt) = nullptr;
  void (*collisionAddObject)(Object* object, int32_t list) = nullptr;
  void (*collisionRemoveObject)(Object* object) = nullptr;
  void (*debugPrimInstall)() = nullptr;
  void (*debugPrimRemove)() = nullptr;
  void (*formationInstall)() = nullptr;
  void (*formationRemove)() = nullptr;
};

// The installed services; fields are filled one by one as modules join.
Services& services();
// Back to no services (tests).
void reset();

// The calls the flight core makes, with the neutral answers above.
Object* createExplosion(int32_t type, SpaceObject* at);
void createDebris(SpaceObject* dying);
Object* createEffect(int32_t kind, Object* at);
void showDeathView(Object* explosion);
Object* playerShip();
bool sphereVisible(const Vector& center, float radius);
Object* nextSubTarget(Object* capitalShip, Object* component);
Object* prevSubTarget(Object* capitalShip, Object* component);

}  // namespace FlightHooks
