// CMission's sector loader: a sector file (mission\<name>, FORM MED_ with an
// optional FORM PLST for the sky and a FORM OBJS of flight objects), then the
// objects of the mission's own FORM SCTR of the sector, then the asteroid
// belts they laid out. SectorObjects reads and checks each object; the
// kinds' loaders here make the flight objects with their controls, pilots,
// comms, wings and scripts, put them into their action spheres or world
// lists and register them.
//
// Objects that belong to an action sphere wait in it, asleep, until the
// flight builds its spheres (SpaceflightWorld::buildSpheres): the main
// sphere's objects then enter the world lists, and their scripts wake them.
// The player's ship goes straight into its list.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/Vector.h"
#include "game/flight/Armor.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CAsteroidBelt.h"
#include "game/flight/CCameraControl.h"
#include "game/flight/CProgramCamera.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/CStarCamera.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipControl.h"
#include "game/flight/CapshipMissile.h"
#include "game/flight/CapshipMissileControl.h"
#include "game/flight/Cargo.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/JumpBuoy.h"
#include "game/flight/MultiShipControl.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/Planetoid.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TurretPlatform.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CPropertyList.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/Comm.h"
#include "game/mission/PilotTable.h"
#include "game/mission/SectorObjects.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/TreeFile.h"

namespace {

using Header = SectorObjects::Header;
using Text = CPropertyList::Text;

constexpr uint32_t kFormSectorFile = iffTag("MED_");
constexpr uint32_t kFormMission = iffTag("MISN");
constexpr uint32_t kFormSector = iffTag("SCTR");
constexpr uint32_t kFormPropertyList = iffTag("PLST");
constexpr uint32_t kFormProperty = iffTag("PROP");
constexpr uint32_t kFormPlayerTuning = iffTag("PLYR");
constexpr uint32_t kChunkData = iffTag("DATA");
// Covers the three four-byte floats that tunePlayerShip reads; a shorter chunk is refused before
// the first read.
constexpr int32_t kTuningBytes = 12;
// Pi divided by 180. The property lists give angles in degrees and setOrientation is handed
// radians, so 90 becomes about 1.5708.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr int32_t kCameraListCapacity = 10;
constexpr int32_t kTurretPlatformExplosion = 5;
// startScripts reaches the event texts as kEvent0 + 0 to kEvent0 + 7, so those enumerators of
// CPropertyList::Text must stay consecutive.
constexpr int32_t kEventCount = 8;

// Cargo appearances by PROP_AppearCargo.
constexpr int32_t kCargoJumpBuoy = 4;
constexpr int32_t kCargoNavBuoy = 3;
constexpr const char* kCargoAppearance = "cargo";
constexpr const char* kJumpBuoyAppearance = "jumpbuoy";
constexpr const char* kNavBuoyAppearance = "navbuoy";
// Planetoid appearances by PROP_PlanetAppearance.
constexpr const char* kPlanetoidAppearances[] = {"moon", "asteroid1", "asteroid2", "planet1"};

// Passing a null pointer for %s is undefined in printf-style formatting, so a name that may be
// null goes through here before it is reported.
const char* printable(const char* text) { return text != nullptr ? text : "(null)"; }

// What a loader called with an id and a position knows of its object.
Header describe(uint32_t id, float x, float y, float z) {
  // Fills in the name, id and position alone. The kind and type reach the loaders as arguments of
  // their own, so code working from this header must not read them from it.
  Header header;
  SectorObjects::nameOf(id, header.name, int32_t(sizeof(header.name)));
  header.id = id;
  header.x = x;
  header.y = y;
  header.z = z;
  return header;
}

// Naming: the id's text, and the id as the mission's object number.
void nameObject(Object* object, const Header& header) {
  // The name applies to every Object, the number only where SpaceObject::from gives one back. The
  // id is stored as a signed number, so ids from 0x80000000 up turn negative there.
  object->setName(header.name);
  if (SpaceObject* space = SpaceObject::from(object)) space->objectNumber = int32_t(header.id);
}

// Writes the translation straight into elements 3, 7 and 11 of the local matrix. Such a write does
// not refresh the world matrix, so updateWorldTransform has to follow it.
void moveTo(Object* object, const Header& header) {
  object->localTransform().m[3] = header.x;
  object->localTransform().m[7] = header.y;
  object->localTransform().m[11] = header.z;
  object->updateWorldTransform();
}

// Placing: the position and PROP_Orientation (degrees: yaw, pitch, roll).
void place(Object* object, const Header& header, const CPropertyList& properties) {
  // The orientation is set first because moveTo ends by updating the world transform, which then
  // takes in both the angles and the position. A yaw of 180 degrees goes in as about 3.14159.
  object->setOrientation(float(properties.orientation[0]) * kRadiansPerDegree,
                         float(properties.orientation[1]) * kRadiansPerDegree,
                         float(properties.orientation[2]) * kRadiansPerDegree);
  moveTo(object, header);
}

// Sphere membership: the object sleeps in its action sphere. A running
// flight has handed its main sphere's objects over already: a later load's
// objects of sphere 0 sleep in the dormant list.
void joinSphere(SpaceObject* object, int32_t sphereNumber) {
  // The sphere number is recorded even when the sphere turns out to be missing or refuses the
  // object. In both of those cases the object lands in the dormant list instead, so it always has
  // a place in the world.
  object->sphereIndex = sphereNumber;
  object->wasActive = false;
  object->deactivate();
  if (CActionSphere* sphere = SpaceflightWorld::getSphere(sphereNumber)) {
    if (sphere->addObject(object)) return;
  }
  SpaceflightWorld::addObject(object, SpaceflightWorld::kDormant);
}

// Looks the program up by the CRC and the text of its name together. A null result means it was
// not found, and startScripts then gives up on the object.
uint32_t* functionStart(const CPropertyList& properties, Text which, const char* objectName) {
  return CMcp::findFunctionStart(properties.getTextCrc(which), properties.getText(which), objectName);
}

// Scripts: the control's program owned by the object at the main program
// (required), the second program when named, and (with events) the main
// program's handler and events 1 to 8.
bool startScripts(SpaceControl* control, SpaceObject* object, const CPropertyList& properties,
                  const char* objectName, bool withEvents) {
  // The program gets its owner before it is started. The first lookup that fails ends the method
  // with false; what was set up before it stays in place, and the loaders then report the object
  // as failed.
  CSFProgram* program = control->getProgram();
  program->setOwner(object);
  uint32_t* start = functionStart(properties, CPropertyList::kMainProgram, objectName);
  if (start == nullptr) return false;
  program->start(start);
  // A missing name and a missing program are different things: without a name the step is skipped,
  // but a name that cannot be found fails the object. The handler and the events below follow the
  // same rule.
  if (properties.getText(CPropertyList::kDestroyProgram) != nullptr) {
    uint32_t* second = functionStart(properties, CPropertyList::kDestroyProgram, objectName);
    if (second == nullptr) return false;
    auto* extra = new (MM_HERE) CSFProgram;
    extra->setOwner(object);
    extra->start(second);
    control->setDeathProgram(extra);
  }
  // Loaders without events stop here, so an event or handler text in their property list is not
  // looked up by this method.
  if (!withEvents) return true;
  if (properties.getText(CPropertyList::kEventHandler) != nullptr) {
    uint32_t* handler = functionStart(properties, CPropertyList::kEventHandler, objectName);
    if (handler == nullptr) return false;
    program->setEventHandler(handler);
  }
  // Gaps are passed over, and addEvent is not told the event's number. With only the first and
  // third texts set, the third is the second one added.
  for (int32_t i = 0; i < kEventCount; ++i) {
    const Text event = Text(CPropertyList::kEvent0 + i);
    if (properties.getText(event) == nullptr) continue;
    uint32_t* image = functionStart(properties, event, objectName);
    if (image == nullptr) return false;
    program->addEvent(image);
  }
  return true;
}

// Pilot and comms; loaderName names the loader in the comm report.
bool assignPilot(PoweredControl* control, const CPropertyList& properties, const char* objectName,
                 const char* loaderName) {
  // The pilot must resolve before the comms are looked at, since the fallback comm set comes from
  // that pilot's table entry and loading a set needs the pilot number as well.
  const int32_t pilot = resolvePilotNumber(properties.pilotName);
  if (PilotTable::getPilot(pilot) == nullptr) {
    Fatal("DB : Pilot out of range on object %s.", objectName);
    return false;
  }
  control->setPilotIndex(pilot);
  // A comm set named by the object wins over the pilot's own. An object that names none and whose
  // pilot has none, or an empty name, cannot be loaded.
  const char* commSet = properties.getText(CPropertyList::kCommSet);
  if (commSet == nullptr) {
    commSet = PilotTable::getCommSetName(pilot);
    if (commSet == nullptr || commSet[0] == '\0') {
      Fatal("%s (%s) comm file does not exist on cd %i", loaderName, objectName, TreeFile::getMountedDisc());
      return false;
    }
  }
  control->commSetId = Comm::loadCommSet(commSet, pilot);
  return true;
}

void joinWing(Object* object, const CPropertyList& properties) {
  Formation::addToWing(properties.getTextCrc(CPropertyList::kWingName), object);
}

// Reads FORM PLYR of the tuning file into the player's ship.
bool tunePlayerShip(Ship* ship) {
  // Applies to a newly made player ship only; mission_loadShip does not call it for a ship carried
  // over, whose hull and armour would otherwise be scaled once more with each mission.
  Iff iff(FileName(FT_GAME, CMission::kPlayerTuningFile).get(), 0);
  if (!iff.seek(kFormPlayerTuning, Iff::kFormOnly | Iff::kEnter) ||
      !iff.seek(kChunkData, Iff::kChunkOnly | Iff::kEnter) || iff.getChunkLength() < kTuningBytes) {
    Fatal("CMission::mission_loadShip - %s has no FORM PLYR with a CHUNK DATA of %d bytes",
          CMission::kPlayerTuningFile, kTuningBytes);
    return false;
  }
  const float hullScale = iff.readFloat();
  const float armourScale = iff.readFloat();
  // The third float is read and dropped; it has no effect on the ship.
  iff.readFloat();
  // Both scales are checked before the ship is touched, so a bad file leaves it unchanged. NaN
  // compares false with everything, so the sign tests alone would let it through. Zero is
  // accepted.
  if (!std::isfinite(hullScale) || !std::isfinite(armourScale) || hullScale < 0.0f || armourScale < 0.0f) {
    Fatal("CMission::mission_loadShip - %s: the scales must be finite and not negative",
          CMission::kPlayerTuningFile);
    return false;
  }
  // The hull is raised and filled up: 200 points with a scale of 1.5 give a maximum of 300 and 300
  // current points, whatever the ship had before.
  ship->maxHitPoints *= hullScale;
  ship->hitPoints = ship->maxHitPoints;
  // Armour keeps its proportion, as the maximum and the current value of each side are scaled
  // separately: 50 of 100 with a scale of 2 becomes 100 of 200. A ship without armour gets the
  // hull scale alone.
  if (Armor* armor = ship->getArmor()) {
    armor->setFrontMax(armor->getFrontMax() * armourScale);
    armor->setFront(armor->getFront() * armourScale);
    armor->setRearMax(armor->getRearMax() * armourScale);
    armor->setRear(armor->getRear() * armourScale);
    armor->setLeftMax(armor->getLeftMax() * armourScale);
    armor->setLeft(armor->getLeft() * armourScale);
    armor->setRightMax(armor->getRightMax() * armourScale);
    armor->setRight(armor->getRight() * armourScale);
  }
  return true;
}

// A persistent object of the id carried over from an earlier mission, when
// it is of that type.
template <typename T>
T* persistent(uint32_t id, int32_t type) {
  // The lookup takes only the id, so the type is tested afterwards. An id with nothing carried
  // over and an object of another type both give null, and the loader then makes a new object.
  Object* object = CMcp::takePersistentObject(id);
  return object != nullptr ? static_cast<T*>(object->asType(type)) : nullptr;
}

// Lets SectorObjects::read call back into the mission for each object it has read. It holds a
// plain reference, so it must not outlive the mission; loadSector makes one on the stack for each
// read.
class MissionFactory : public SectorObjects::Factory {
 public:
  explicit MissionFactory(CMission& mission) : mission(mission) {}
  bool create(const Header& header, const CPropertyList& properties) override {
    return mission.createSectorObject(header, properties);
  }

 private:
  CMission& mission;
};

}  // namespace

// Indexed by simulatorShip. The three names repeat in turn, so entry 13 is the same as entry 1,
// "bandit". The number of entries goes with kSimulatorShipCount, which mission_loadShip uses as
// its limit.
constinit const char* const CMission::kSimulatorShips[kSimulatorShipCount] = {
    "escort", "bandit", "brennick", "escort", "bandit", "brennick", "escort",
    "bandit", "brennick", "escort", "bandit", "brennick", "escort", "bandit"};
// Zero switches the simulator's choice of ship off: mission_loadShip looks at simulatorShip only
// when this is above zero.
constinit int32_t CMission::simulatorMission = 0;
constinit int32_t CMission::simulatorShip = 0;

// Runs two reads with the same callback, the sector file first and the mission file second, and
// fills the belts last. A failure on the way returns at once and the later steps do not run.
void CMission::loadSector(const char* sectorName) {
  // Cleared once for both reads, so the player's ship may come from the sector file or from the
  // mission file, but not from both.
  playerCreated = 0;
  playerStartSphere = 0;
  // Null marks a belt that no object has mentioned yet; createSectorObject makes a belt when it
  // finds its slot null.
  for (CAsteroidBelt*& belt : belts) belt = nullptr;

  {
    const FileName name(FT_MISSION, sectorName, "");
    Iff iff;
    if (!iff.open(name.get(), 0)) return;
    if (!iff.seek(kFormSectorFile, Iff::kFormOnly | Iff::kEnter)) {
      Fatal("CMission::loadSector (%s) - missing FORM MED_", printable(sectorName));
      return;
    }
    if (iff.seek(kFormPropertyList, Iff::kFormOnly | Iff::kEnter)) {
      // The first property is the kind (not used for a sector).
      if (!iff.enterForm() || iff.getFormType() != kFormProperty) {
        Fatal("CMission::loadSector (%s) - missing the sector kind's FORM PROP", printable(sectorName));
        return;
      }
      // The kind's form was entered only to check its type. Leaving it puts the reader on what
      // follows, which is what the CPropertyList constructor reads.
      iff.exitForm();
      const CPropertyList properties(iff);
      iff.exitForm();
      // The property is an offset from the first sky background. A sector file without FORM PLST
      // never gets here and leaves the background as it was.
      CStarCamera::setBackground(kSkyBackgroundBase + properties.sectorBackground);
    }
    MissionFactory factory(*this);
    if (!SectorObjects::read(iff, sectorName, factory)) return;
  }

  // The mission's own objects of this sector.
  {
    const FileName name(FT_MISSION, fileName, "");
    Iff iff;
    if (!iff.open(name.get(), 0)) return;
    if (!iff.seek(kFormMission, Iff::kFormOnly | Iff::kEnter)) {
      Fatal("CMission::init (%s) Unknown mission type\n", printable(fileName));
      return;
    }
    // Steps over the forms of the earlier sectors. With currentSector 2 the first two are skipped
    // and the third is entered below. The seek stops on a form without entering it, so skip(1)
    // must move past it or the next round would find the same one.
    for (int32_t i = 0; i < currentSector; ++i) {
      if (!iff.seek(kFormSector, Iff::kFormOnly)) break;
      iff.skip(1);
    }
    // No form here means the mission adds nothing to this sector. That is not an error, and the
    // belts from the sector file are still filled.
    if (iff.seek(kFormSector, Iff::kFormOnly | Iff::kEnter)) {
      MissionFactory factory(*this);
      if (!SectorObjects::read(iff, fileName, factory)) return;
    }
  }

  // Belt records and control points may come in either order and from either file, so a belt is
  // complete only after both reads. Once populate has run, the belt object itself is no longer
  // needed.
  for (CAsteroidBelt*& belt : belts) {
    if (belt == nullptr) continue;
    belt->populate();
    delete belt;
    belt = nullptr;
  }
}

// Turns one checked record into its object. False reports a failure to the reader; an object that
// a world list merely refuses is deleted and the load goes on.
bool CMission::createSectorObject(const Header& header, const CPropertyList& properties) {
  using namespace SectorObjects;
  switch (header.kind) {
    case kLight: {
      // Null covers both a light type of 0, which means no light, and an invalid type that has
      // been reported. Neither ends the load.
      Light* light = mission_loadLight(properties, header.x, header.y, header.z);
      if (light != nullptr && !SpaceflightWorld::addObject(light, SpaceflightWorld::kLights)) delete light;
      return true;
    }
    case kBeltControlPoint: {
      // A reference to the slot, so the belt made on the next line is stored in the array. The
      // first value picks the belt and must already lie within belts; the second goes on to
      // addControlPoint.
      CAsteroidBelt*& belt = belts[properties.controlPoint[0]];
      if (belt == nullptr) belt = new (MM_HERE) CAsteroidBelt;
      belt->addControlPoint(properties.controlPoint[1], header.x, header.y, header.z, false);
      return true;
    }
    case kBelt: {
      // The first of the seven values picks the belt, the other six set it up. A control point
      // read earlier may have made the belt already, and it is then kept.
      CAsteroidBelt*& belt = belts[properties.fieldInfo[0]];
      if (belt == nullptr) belt = new (MM_HERE) CAsteroidBelt;
      const int32_t* v = properties.fieldInfo;
      belt->init(header.x, header.y, header.z, v[1], v[2], v[3], v[4], v[5], v[6]);
      return true;
    }
    case kJumpBuoy:
    case kTurretPlatform: {
      SpaceObject* object = nullptr;
      if (header.kind == kJumpBuoy) {
        auto* buoy = new (MM_HERE) JumpBuoy;
        // The home position is handed over separately because it is not the transform that moveTo
        // writes further down.
        buoy->setHomePosition(Vector(header.x, header.y, header.z));
        object = buoy;
      } else {
        object = new (MM_HERE) TurretPlatform;
        object->finalExplosion = kTurretPlatformExplosion;
      }
      nameObject(object, header);
      object->primaryVduId = properties.targetVduId;
      moveTo(object, header);
      // The sphere number is set by hand because joinSphere would also deactivate the object.
      object->sphereIndex = properties.startNavPoint;
      if (header.kind == kTurretPlatform) {
        auto* control = new (MM_HERE) SpaceControl;
        object->setControl(control);
        if (!startScripts(control, object, properties, header.name, false)) return false;
      }
      // Not put to sleep: the buoys and platforms are there when their
      // sphere is.
      if (CActionSphere* sphere = SpaceflightWorld::getSphere(properties.startNavPoint);
          sphere == nullptr || !sphere->addObject(object)) {
        // Reached when the sphere does not exist or refuses the object; the object then goes
        // straight into a world list.
        SpaceflightWorld::addObjectToOwnList(object);
      }
      ObjectRegistry::add(object);
      return true;
    }
    case kPlayerShip:
      if (playerCreated) {
        Fatal("CMission::loadSectorObjects - player has already been created!\n");
        return false;
      }
      // Set before the ship is loaded, so a second player record is refused even if the first one
      // failed.
      playerCreated = 1;
      return mission_loadShip(properties, header.kind, header.type, header.id, header.x, header.y, header.z) !=
             nullptr;
    case kFighter:
      return mission_loadShip(properties, header.kind, header.type, header.id, header.x, header.y, header.z) !=
             nullptr;
    case kActionSphere:
      return mission_loadActionSphere(properties, header.id, header.x, header.y, header.z) != nullptr;
    case kCargo:
      return mission_loadCargo(properties, header.id, header.x, header.y, header.z) != nullptr;
    case kHeavenlyBody:
      return loadHeavenlyBody(header, properties);
    case kScriptCamera: {
      auto* camera = new (MM_HERE) CProgramCamera(kCameraListCapacity);
      camera->setName(header.name);
      camera->setCameraId(int32_t(header.id));
      moveTo(camera, header);
      // The camera's program runs without an owning object, so the null owner is passed on as it
      // is to setOwner and addSkyObject has no part in it.
      if (!startScripts(camera->getCameraControl(), nullptr, properties, header.name, false)) return false;
      // False means the flight did not take the camera, so it still belongs to this code and is
      // deleted here.
      if (!CProgramCamera::enterFlight(camera)) delete camera;
      return true;
    }
    case kCapitalShip:
      return mission_loadCapitalShip(properties, header.type, header.id, header.x, header.y, header.z) != nullptr;
    case kPlanetoid: {
      auto* planetoid = new (MM_HERE) Planetoid;
      nameObject(planetoid, header);
      moveTo(planetoid, header);
      const int32_t look = properties.planetAppearance;
      // Only 0 to 3 name an appearance. Another value leaves the planetoid as its constructor made
      // it, and the radius is then not used.
      if (look >= 0 && look < int32_t(std::size(kPlanetoidAppearances)))
        planetoid->setAppearanceByName(kPlanetoidAppearances[look], float(properties.radius));
      if (!SpaceflightWorld::addObjectToOwnList(planetoid)) delete planetoid;
      return true;
    }
    case kCapshipMissile:
      return mission_loadCapshipMissile(properties, header.type, header.id, header.x, header.y, header.z) !=
             nullptr;
    case kMultiShip:
      return mission_loadMultiShip(properties, header.type, header.id, header.x, header.y, header.z) != nullptr;
    default:
      // A kind without a case is passed over and counts as success, so the rest of the sector
      // still loads.
      return true;
  }
}

bool CMission::loadHeavenlyBody(const Header& header, const CPropertyList& properties) {
  // The visible body is added before its light is considered, so a body whose light type is 0
  // still shows in the sky.
  CStarCamera::addSkyObject(properties.skyObject, 0, Vector(header.x, header.y, header.z));
  Light* light = mission_loadLight(properties, header.x, header.y, header.z);
  if (light == nullptr) return true;
  // The light shines from the body towards the centre of the sector.
  const Vector towards(-header.x, -header.y, -header.z);
  // Replaces the angles that mission_loadLight took from the property list. A body at (0, 0, 1000)
  // gives the direction (0, 0, -1000), whatever PROP_Orientation says.
  light->setOrientation(towards.heading(), towards.pitch(), 0.0f);
  light->updateWorldTransform();
  if (properties.lensFlare != 0) {
    if (light->getKind() != Light::kDirectional) {
      Fatal("Attempted to attach a NON-DIRECTIONAL light to heavenly body.  No-no.\n");
      delete light;
      return false;
    }
    if (const SectorObjects::FlareSet* set = SectorObjects::flareSet(properties.lensFlare)) {
      auto* record = new (MM_HERE) GLSpriteControl;
      record->color = GL::packRGB(set->red, set->green, set->blue);
      // A flare uses four materials in a row: a set whose first material is 20 takes 20, 21, 22
      // and 23.
      for (int32_t i = 0; i < 4; ++i) record->materials[i] = getFlareMaterial(set->firstMaterial + uint32_t(i));
      auto* flare = new (MM_HERE) Object(OBJECT_SPACE, nullptr, nullptr, 0);
      flare->setAppearance(new (MM_HERE) LensFlare(GL_CONTROL_SPRITE, record));
      light->addChild(flare, true);
    } else {
      Warning("CMission::loadSectorObjects - object %s: lens flare %d outside 1 to %d; the body has no flare\n",
              header.name, properties.lensFlare, SectorObjects::kMaxLensFlare);
    }
  }
  // If the list refuses the light, it is deleted and the method returns before setSkyObject, which
  // would otherwise be given a pointer to a deleted light.
  if (!SpaceflightWorld::addObject(light, SpaceflightWorld::kLights)) {
    delete light;
    return true;
  }
  CStarCamera::setSkyObject(light);
  return true;
}

// Only builds the light; the caller puts it into a list or deletes it. Null means there is no
// light to place.
Light* CMission::mission_loadLight(const CPropertyList& properties, float x, float y, float z) {
  if (properties.typeLight == 0) return nullptr;
  if (properties.typeLight < 1 || properties.typeLight > 3) {
    Fatal("CMission::mission_loadLight - invalid light type");
    return nullptr;
  }
  const float* rgb = properties.intensity;
  // The fourth component is the mean of the other three: an intensity of 0.9, 0.6, 0.3 gives 0.6.
  const float colour[4] = {rgb[0], rgb[1], rgb[2], (rgb[0] + rgb[1] + rgb[2]) / 3.0f};
  // The property counts the kinds from 1 because 0 stands for no light, so types 1 to 3 become 0
  // to 2.
  auto* light = new (MM_HERE) Light(properties.typeLight - 1, colour, 0.0f);
  light->setListIndex(SpaceflightWorld::kEffects);
  light->localTransform().m[3] = x;
  light->localTransform().m[7] = y;
  light->localTransform().m[11] = z;
  light->setOrientation(float(properties.orientation[0]) * kRadiansPerDegree,
                        float(properties.orientation[1]) * kRadiansPerDegree,
                        float(properties.orientation[2]) * kRadiansPerDegree);
  light->updateWorldTransform();
  return light;
}

// Serves the player and the fighters. Both share naming, placing, pilot, wing and scripts; they
// differ in the control and in the list they enter.
Ship* CMission::mission_loadShip(const CPropertyList& properties, int32_t kind, const char* typeName, uint32_t id,
                                 float x, float y, float z) {
  const bool player = kind == SectorObjects::kPlayerShip;
  const Header header = describe(id, x, y, z);

  // A ship carried over from an earlier mission skips construction, the choice of ship file and
  // the tuning, but gets a new name, place and control like a new one.
  Ship* ship = persistent<Ship>(id, OBJECT_SHIP);
  if (ship == nullptr) {
    const char* file = typeName;
    // The player's ship file is chosen in this order: the option, then the simulator's table when
    // a simulator mission is set and the index is from 0 to 13, then the type in the record.
    if (player && gameOptions.playerShip != nullptr) {
      file = gameOptions.playerShip;
    } else if (player && simulatorMission > 0 && simulatorShip >= 0 && simulatorShip < kSimulatorShipCount) {
      file = kSimulatorShips[simulatorShip];
    }
    ship = new (MM_HERE) Ship(file, nullptr);
    if (player) {
      ship->getTarget().setSelectionMode(false);
      ship->getTarget().setSubSelectionMode(true);
      if (!tunePlayerShip(ship)) return nullptr;
    }
  }
  nameObject(ship, header);
  place(ship, header, properties);
  ship->primaryVduId = properties.targetVduId;
  ship->secondaryVduId = properties.commVduId;

  PoweredControl* control = nullptr;
  if (player) {
    auto* own = new (MM_HERE) PlayerControl(CSpaceflight::getInputMap());
    ship->setControl(own);
    control = own;
    // The player joins no sphere here; the number is only remembered, and the ship enters its
    // world list awake.
    playerStartSphere = properties.startNavPoint;
    CSpaceflight::setPlayerShip(ship);
    SpaceflightWorld::addObjectToOwnList(ship);
  } else {
    auto* fighter = new (MM_HERE) FighterControl;
    ship->setControl(fighter);
    control = fighter;
    joinSphere(ship, properties.startNavPoint);
  }
  if (!assignPilot(control, properties, header.name, "CMission::mission_loadShip")) return nullptr;
  joinWing(ship, properties);
  if (!startScripts(control, ship, properties, header.name, true)) return nullptr;
  // Registered last, so a ship whose pilot or scripts failed is not entered in the registry.
  ObjectRegistry::add(ship);
  return ship;
}

// Follows the same path as a fighter with its own control, and takes over a capital ship carried
// over under the same id.
CapitalShip* CMission::mission_loadCapitalShip(const CPropertyList& properties, const char* typeName, uint32_t id,
                                               float x, float y, float z) {
  const Header header = describe(id, x, y, z);
  CapitalShip* ship = persistent<CapitalShip>(id, OBJECT_CAPITAL_SHIP);
  if (ship == nullptr) ship = new (MM_HERE) CapitalShip(typeName, 0);
  nameObject(ship, header);
  place(ship, header, properties);
  ship->primaryVduId = properties.targetVduId;
  ship->secondaryVduId = properties.commVduId;
  auto* control = new (MM_HERE) CapitalShipControl;
  ship->setControl(control);
  joinSphere(ship, properties.startNavPoint);
  if (!assignPilot(control, properties, header.name, "CMission::mission_loadCapitalShip")) return nullptr;
  joinWing(ship, properties);
  if (!startScripts(control, ship, properties, header.name, true)) return nullptr;
  ObjectRegistry::add(ship);
  return ship;
}

CActionSphere* CMission::mission_loadActionSphere(const CPropertyList& properties, uint32_t id, float x, float y,
                                                  float z) {
  const Header header = describe(id, x, y, z);
  const int32_t number = properties.navPointNumber;
  // Spheres are not made here. The record fills in one that the world already holds under that
  // number, so the number must exist.
  CActionSphere* sphere = SpaceflightWorld::getSphere(number);
  if (sphere == nullptr) {
    Fatal("CMission::mission_loadActionSphere (%s) - action sphere %d is not there", header.name, number);
    return nullptr;
  }
  sphere->installed = 1;
  sphere->sphereIndex = number;
  nameObject(sphere, header);
  moveTo(sphere, header);
  sphere->radius = float(properties.navPointValues[0]);
  sphere->arrivalDistance = float(properties.navPointValues[1]);
  sphere->nameString = properties.descNav;
  sphere->primaryVduId = properties.targetVduId;
  if (properties.navPointFlag) sphere->hidden = 1;
  // The sphere brings its own control, so the scripts go into that one and no new control is
  // attached.
  SpaceControl* control = sphere->getSphereControl();
  if (!startScripts(control, sphere, properties, header.name, true)) return nullptr;
  sphere->deactivate();
  ObjectRegistry::add(sphere);
  return sphere;
}

Cargo* CMission::mission_loadCargo(const CPropertyList& properties, uint32_t id, float x, float y, float z) {
  const Header header = describe(id, x, y, z);
  Cargo* cargo = persistent<Cargo>(id, OBJECT_CARGO);
  if (cargo == nullptr) {
    cargo = new (MM_HERE) Cargo(int32_t(id));
    // The appearance is chosen only for new cargo: 4 gives the jump buoy, 3 the nav buoy and every
    // other value plain cargo.
    const char* look = properties.appearCargo == kCargoJumpBuoy  ? kJumpBuoyAppearance
                       : properties.appearCargo == kCargoNavBuoy ? kNavBuoyAppearance
                                                                 : kCargoAppearance;
    cargo->setAppearanceByName(look, 1.0f);
  }
  nameObject(cargo, header);
  cargo->setMessageId(properties.cargoDescription);
  auto* control = new (MM_HERE) SpaceControl;
  cargo->setControl(control);
  cargo->primaryVduId = properties.targetVduId;
  // The scripts come before the placing here, so cargo whose program is not found has not yet
  // joined a sphere.
  if (!startScripts(control, cargo, properties, header.name, false)) return nullptr;
  place(cargo, header, properties);
  joinSphere(cargo, properties.startNavPoint);
  ObjectRegistry::add(cargo);
  return cargo;
}

// A missile is built anew each time: it has no pilot, comms or wing and is not looked up among the
// objects carried over.
CapshipMissile* CMission::mission_loadCapshipMissile(const CPropertyList& properties, const char* typeName,
                                                     uint32_t id, float x, float y, float z) {
  const Header header = describe(id, x, y, z);
  auto* missile = new (MM_HERE) CapshipMissile(typeName);
  auto* control = new (MM_HERE) CapshipMissileControl;
  missile->setControl(control);
  nameObject(missile, header);
  place(missile, header, properties);
  missile->primaryVduId = properties.targetVduId;
  joinSphere(missile, properties.startNavPoint);
  if (!startScripts(control, missile, properties, header.name, true)) return nullptr;
  ObjectRegistry::add(missile);
  return missile;
}

Ship* CMission::mission_loadMultiShip(const CPropertyList& properties, const char* typeName, uint32_t id, float x,
                                      float y, float z) {
  const Header header = describe(id, x, y, z);
  auto* ship = new (MM_HERE) Ship(typeName, nullptr);
  auto* control = new (MM_HERE) MultiShipControl(typeName);
  nameObject(ship, header);
  place(ship, header, properties);
  ship->primaryVduId = properties.targetVduId;
  ship->setControl(control);
  joinSphere(ship, properties.startNavPoint);
  // Called without events because this kind uses the first two event texts for the two programs
  // attached below. With events on, startScripts would add those to the main program as well.
  if (!startScripts(control, ship, properties, header.name, false)) return nullptr;
  control->attachSkerritProgram(properties.getTextCrc(CPropertyList::kEvent0));
  control->attachSkerritDeathProgram(properties.getTextCrc(Text(CPropertyList::kEvent0 + 1)));
  control->setPrimaryVDUId(properties.multiShipPrimaryVduId);
  control->setSecondaryVDUId(properties.multiShipSecondaryVduId);
  joinWing(ship, properties);
  ObjectRegistry::add(ship);
  return ship;
}
