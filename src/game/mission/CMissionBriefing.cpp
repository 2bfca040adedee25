// CMission's loaders of the briefing's actors and of the developer's
// additions to a flight:
// - the briefing actors: the objects of a sector (the sector file's, then
//   those of the mission's own FORM SCTR block of the current sector) whose
//   briefing flag is explicitly 0 become CBriefingObjects of the briefing;
// - the command-line objects: each "-l<appearance> [x [y [z]]]" switch puts
//   a heavy, damped space object into the flight;
// - the developer scene: the option "dorvaneMission" names a mission file
//   holding FORM DORV (a player appearance, an ambient light and scene
//   objects) that is added to the flight.
//
// Every file read here is untrusted: missing required blocks and bad values
// end in the fatal report naming the file and the block.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine/CommandLine.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/frontend/BriefingActor.h"
#include "game/frontend/BriefingSystem.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CProgram.h"
#include "game/mission/CPropertyList.h"

namespace {

constexpr uint32_t kFormMission = iffTag("MISN");
constexpr uint32_t kFormSector = iffTag("SCTR");
constexpr uint32_t kFormMed = iffTag("MED_");
constexpr uint32_t kFormObjects = iffTag("OBJS");
constexpr uint32_t kFormPropertyList = iffTag("PLST");
constexpr uint32_t kFormProperty = iffTag("PROP");
constexpr uint32_t kChunkType = iffTag("TYPE");
constexpr uint32_t kChunkCommon = iffTag("COMN");
constexpr uint32_t kFormDeveloper = iffTag("DORV");
constexpr uint32_t kFormPlayer = iffTag("PLYR");
constexpr uint32_t kChunkAppearance = iffTag("APPR");
constexpr uint32_t kFormWorld = iffTag("WRLD");
constexpr uint32_t kChunkAmbient = iffTag("AMBL");

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr float kColourScale = 255.0f;
constexpr int32_t kLocationSize = 160;
constexpr int32_t kNameSize = 16;

// Command-line objects: kind 5, heavy, in world list 0.
constexpr char kObjectSwitch = 'l';
constexpr size_t kMaxSwitchText = 255;
constexpr int32_t kCommandLineObjectKind = 5;
constexpr float kCommandLineObjectMass = 100000.0f;
constexpr int32_t kCommandLineCoordinates = 3;

constexpr const char* kDeveloperSceneExtension = "MIS";
constexpr int32_t kAmbientLightList = 3;
constexpr float kThird = 1.0f / 3.0f;

// Object kinds of a sector (the kind property of the object's PLST).
bool isOldFormatKind(int32_t kind) {
  return kind == 1 || kind == 2 || kind == 4 || kind == 6 || kind == 7 || kind == 8;
}
bool mayBeBriefingActor(int32_t kind) {
  switch (kind) {
    case 9:   // jump buoy
    case 10:  // turret platform
    case 19:  // the player's ship
    case 20:  // AI fighter
    case 21:  // action sphere
    case 22:  // cargo
    case 26:  // capital ship
    case 31:
      return true;
    default:
      return false;
  }
}

const char* where(const Iff& iff, char* location) { return iff.describeLocation(location, kLocationSize); }

// The object's name: the text of its id from the CRC name lists, or the id
// in hex when the lists do not know it.
const char* objectName(uint32_t id, char (&buffer)[kNameSize]) {
  if (const char* name = CMcp::crcToName(id)) return name;
  std::snprintf(buffer, sizeof buffer, "%x", id);
  return buffer;
}

// Decimal integer of the switch text, clamped to int32; the end pointer
// moves past it (and stays when there are no digits).
bool readCoordinate(const char*& text, int32_t& value) {
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text) return false;
  text = end;
  value = parsed > INT32_MAX ? INT32_MAX : (parsed < INT32_MIN ? INT32_MIN : int32_t(parsed));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The briefing's actors

void CMission::loadBriefingObjects(const char* sectorName) {
  char location[kLocationSize];
  // A mission without sectors has no actors to brief.
  if (sectorName != nullptr) {
    // A sector without its file briefs only the mission's own objects; the
    // flight that follows is where a missing sector is fatal.
    const FileName name(FT_MISSION, sectorName, "");
    Iff iff;
    if (!iff.open(name.get(), Iff::kOptional)) {
      Warning("CMission::loadBriefingObjects - no sector file %s\n", sectorName);
    } else if (!iff.seek(kFormMed, Iff::kFormOnly | Iff::kEnter)) {
      Fatal("CMission::loadBriefingObjects - sector %s has no FORM MED_ (at %s)", sectorName, where(iff, location));
      return;
    } else {
      loadBriefingObjectList(iff);
    }
  }
  // Then the mission's own objects of that sector: its SCTR block number
  // currentSector.
  const FileName name(FT_MISSION, fileName, "");
  Iff iff;
  if (!iff.open(name.get(), 0)) return;
  if (!iff.seek(kFormMission, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("CMission::init (%s) Unknown mission type\n", fileName);
    return;
  }
  int32_t sectors = 0;
  while (iff.seek(kFormSector, Iff::kFormOnly)) {
    if (sectors++ == currentSector) {
      if (!iff.enterForm()) return;
      loadBriefingObjectList(iff);
      iff.exitForm();
      return;
    }
    iff.skip(1);
  }
}

void CMission::loadBriefingObjectList(Iff& iff) {
  char location[kLocationSize];
  if (!iff.seek(kFormObjects, Iff::kFormOnly | Iff::kEnter)) return;
  while (!iff.atEndOfForm()) {
    if (!iff.enterForm()) {
      Fatal("CMission::loadBriefingObjectList - an object is no FORM (at %s)", where(iff, location));
      return;
    }
    loadBriefingObject(iff);
    iff.exitForm();
  }
  iff.exitForm();
}

void CMission::loadBriefingObject(Iff& iff) {
  char location[kLocationSize];
  const auto missing = [&iff, &location](const char* block) {
    Fatal("CMission::loadBriefingObject - no %s (at %s)", block, where(iff, location));
  };
  // TYPE names the ship file of a flight; an actor needs only the check that
  // its text ends inside the chunk.
  if (!iff.seek(kChunkType, Iff::kChunkOnly | Iff::kEnter)) return missing("TYPE chunk");
  char* typeName = iff.readString(nullptr);
  if (typeName == nullptr) return;
  MemoryManager::free(typeName);
  iff.exitChunk();

  if (!iff.seek(kChunkCommon, Iff::kChunkOnly | Iff::kEnter)) return missing("COMN chunk");
  const uint32_t id = iff.readUint32();
  Vector position;
  position.x = iff.readFloat();
  position.y = iff.readFloat();
  position.z = iff.readFloat();
  iff.exitChunk();

  if (!iff.seek(kFormPropertyList, Iff::kFormOnly | Iff::kEnter)) return missing("FORM PLST");
  if (!iff.seek(kFormProperty, Iff::kFormOnly | Iff::kEnter) || !iff.enterChunk())
    return missing("object kind property");
  const int32_t kind = iff.readInt32();
  iff.exitChunk();
  iff.exitForm();

  char nameBuffer[kNameSize];
  const char* name = objectName(id, nameBuffer);
  if (isOldFormatKind(kind)) {
    Fatal("Object %s using old object format %i\n", name, kind);
    return;
  }
  if (!mayBeBriefingActor(kind)) {
    iff.exitForm();
    return;
  }
  const CPropertyList properties(iff);
  iff.exitForm();
  // Only an explicit flag of 0 briefs the object (an absent one is 1).
  if (properties.briefingFlag != 0) return;
  if (ObjectList* actors = BriefingSystem::actors();
      actors != nullptr && actors->getCount() >= BriefingSystem::kActorCapacity) {
    Fatal("CMission::loadBriefingObject - more than %d briefing actors (object %s)", BriefingSystem::kActorCapacity,
          name);
    return;
  }

  auto* actor = new (MM_HERE) CBriefingObject();
  actor->setName(name);
  actor->setOrientation(float(properties.orientation[0]) * kDegreesToRadians,
                        float(properties.orientation[1]) * kDegreesToRadians,
                        float(properties.orientation[2]) * kDegreesToRadians);
  if (const char* function = properties.getText(CPropertyList::kBriefingProgram)) {
    uint32_t* start =
        CMcp::findFunctionStart(properties.getTextCrc(CPropertyList::kBriefingProgram), function, name);
    if (start != nullptr) actor->getProgram()->start(start);
  }
  const float* colour = properties.briefingColour;
  const uint32_t packed = GL::packRGB(floatToInt(colour[0] * kColourScale), floatToInt(colour[1] * kColourScale),
                                      floatToInt(colour[2] * kColourScale));
  actor->init(CBriefingObject::kInitialKind, position, packed);
  BriefingSystem::addObject(actor);
}

// ---------------------------------------------------------------------------
// The developer's additions to a flight

void CMission::loadDeveloperObjects() {
  loadCommandLineObjects();
  const char* scene = gameOptions.dorvaneMission;
  if (scene == nullptr || *scene == 0) return;
  const FileName name(FT_MISSION, scene, kDeveloperSceneExtension);
  Iff iff;
  if (!iff.open(name.get(), 0)) return;
  loadDeveloperScene(iff);
}

void CMission::loadCommandLineObjects() {
  for (int32_t occurrence = 0;; ++occurrence) {
    const char* text = CommandLine::getSwitch(kObjectSwitch, occurrence);
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    if (length > kMaxSwitchText) {
      Fatal("CMission::loadCommandLineObjects - object text of %d characters (at most %d): %.32s...\n", int(length),
            int(kMaxSwitchText), text);
      return;
    }
    // The appearance name runs to the first blank; up to three integers
    // follow, missing ones are 0.
    char appearance[kMaxSwitchText + 1] = {};
    const char* at = text;
    while (*at == ' ' || *at == '\t') ++at;
    size_t nameLength = 0;
    while (at[nameLength] != 0 && at[nameLength] != ' ' && at[nameLength] != '\t') ++nameLength;
    std::memcpy(appearance, at, nameLength);
    at += nameLength;
    if (nameLength == 0) {
      Warning("CMission::loadCommandLineObjects - \"-l\" without an appearance name\n");
      continue;
    }
    int32_t coordinates[kCommandLineCoordinates] = {};
    for (int32_t& value : coordinates) {
      if (!readCoordinate(at, value)) break;
    }

    auto* object = new (MM_HERE) SpaceObject(kCommandLineObjectKind, nullptr);
    object->setAppearanceByName(appearance, 1.0f);
    object->setName(appearance);
    object->setDamped(true);
    object->setMass(kCommandLineObjectMass);
    object->move(float(coordinates[0]), float(coordinates[1]), float(coordinates[2]));
    if (!SpaceflightWorld::addObjectToOwnList(object)) {
      Warning("CMission::loadCommandLineObjects - no room for %s in the world\n", appearance);
      delete object;
    }
  }
}

void CMission::loadDeveloperScene(Iff& iff) {
  char location[kLocationSize];
  iff.goToTop();
  if (!iff.seek(kFormDeveloper, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("CMission::CMission dorvane mission specified with non dorvane mission\n");
    return;
  }
  if (iff.seek(kFormPlayer, Iff::kRewind | Iff::kFormOnly | Iff::kEnter)) {
    if (iff.seek(kChunkAppearance, Iff::kChunkOnly | Iff::kEnter)) {
      char* appearance = iff.readString(nullptr);
      iff.exitChunk();
      if (appearance != nullptr) {
        if (Ship* player = CSpaceflight::getPlayerShip()) {
          player->setAppearanceByName(appearance, 1.0f);
        } else {
          Warning("CMission::loadDeveloperScene - no player's ship for the appearance %s\n", appearance);
        }
        MemoryManager::free(appearance);
      }
    }
    iff.exitForm();
  }
  if (iff.seek(kFormWorld, Iff::kRewind | Iff::kFormOnly | Iff::kEnter)) {
    if (iff.seek(kChunkAmbient, Iff::kChunkOnly | Iff::kEnter)) {
      float colour[4];
      colour[0] = iff.readFloat();
      colour[1] = iff.readFloat();
      colour[2] = iff.readFloat();
      colour[3] = (colour[0] + colour[1] + colour[2]) * kThird;
      iff.exitChunk();
      // Its own list is 3, as for the sector's lights; like them it lights
      // the world from the lights' list.
      auto* light = new (MM_HERE) Light(Light::kAmbient);
      light->setColor(colour);
      light->setListIndex(kAmbientLightList);
      if (!SpaceflightWorld::addObject(light, SpaceflightWorld::kLights)) {
        Warning("CMission::loadDeveloperScene - no room for the ambient light (at %s)\n", where(iff, location));
        delete light;
      }
    }
    iff.exitForm();
  }
  if (iff.seek(kFormObjects, Iff::kRewind | Iff::kFormOnly | Iff::kEnter)) {
    while (!iff.atEndOfForm()) {
      const SceneObjectLoader loader = Object::create(iff.getCurrentTag());
      // Blocks the factory does not know, and chunks, are passed over.
      if (loader == nullptr || !iff.enterForm()) {
        if (!iff.skip(1)) break;
        continue;
      }
      Object* object = loader(iff);
      iff.exitForm();
      if (object != nullptr && !SpaceflightWorld::addObjectToOwnList(object)) {
        Warning("CMission::loadDeveloperScene - scene object %u has no world list %d\n", object->getId(),
                static_cast<int>(object->getListIndex()));
        delete object;
      }
    }
    iff.exitForm();
  }
  iff.exitForm();
}
