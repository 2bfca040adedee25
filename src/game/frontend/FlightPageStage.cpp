/*
 * Sets up and tears down a small flight environment for a page, and gives the page helpers for its
 * camera, keys and restart timing. The constructor asks of each module whether it is installed and
 * notes in an own flag what it had to start; the destructor and the renew methods touch only
 * modules so marked. loadScript puts a resolver in front of the current one, so script lookups try
 * the page's functions first, and the destructor puts the earlier one back.
 */
#include "game/frontend/FlightPageStage.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine/Crc.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "engine/graphics/Xform.h"
#include "engine/ui/IoWinEvent.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/CFieldManager.h"
#include "game/flight/Debris.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/flight/TrailObject.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/Comm.h"
#include "game/mission/PilotTable.h"
#include "game/mission/ScriptResolver.h"
#include "platform/win95/Clock.h"

namespace {

// Scan codes of the pages' two keys.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeySpace = 57;


constexpr uint32_t kFunctionChunk = iffTag("FUNC");

}  // namespace

// Answers for the page's functions by the CRC of their names and forwards the rest to previous. It
// owns neither the names nor the starts: the names must outlive it, and the starts come from the
// stage's script.
class FlightPageStage::Resolver : public ScriptResolver {
 public:
  Resolver(const char* pageName, ScriptResolver* previous) : pageName(pageName), previous(previous) {}

  void add(const char* name, uint32_t* start) {
    // Names beyond the fixed arrays are dropped without a report, and a later find misses them.
    if (count >= kMaxFunctions) return;
    names[count] = name;
    crcs[count] = crcString(name);
    starts[count] = start;
    count += 1;
  }
  int32_t find(uint32_t crc) const {
    // The first match wins, so of a name added twice the earlier start is used.
    for (int32_t i = 0; i < count; ++i) {
      if (crcs[i] == crc) return i;
    }
    return -1;
  }
  uint32_t* startOf(const char* name) const {
    const int32_t i = find(crcString(name));
    return i >= 0 ? starts[i] : nullptr;
  }

  // The page has no flags of its own. Without a previous resolver a flag reads 0 and a write is
  // lost.
  int32_t getFlagValue(uint32_t name) override { return previous != nullptr ? previous->getFlagValue(name) : 0; }
  void setFlagValue(uint32_t name, int32_t value) override {
    if (previous != nullptr) previous->setFlagValue(name, value);
  }
  uint32_t* findFunctionStart(uint32_t name, const char* functionText, const char* objectText) override {
    // The page's own functions hide those of the same name further down the chain.
    if (const int32_t i = find(name); i >= 0) return starts[i];
    if (previous == nullptr) {
      Fatal("%s - function %x not found\n", pageName, name);
      return nullptr;
    }
    return previous->findFunctionStart(name, functionText, objectText);
  }
  const char* crcToName(uint32_t name) override {
    if (const int32_t i = find(name); i >= 0) return names[i];
    return previous != nullptr ? previous->crcToName(name) : nullptr;
  }

 private:
  const char* pageName;
  ScriptResolver* previous;
  const char* names[kMaxFunctions] = {};
  uint32_t crcs[kMaxFunctions] = {};
  uint32_t* starts[kMaxFunctions] = {};
  int32_t count = 0;
};

FlightPageStage::FlightPageStage(const char* pageName, bool withField) : pageName(pageName) {
  lights = new (MM_HERE) ObjectList(2, 0, true, true, "page lights");
  const float grey[4] = {0.45f, 0.45f, 0.5f, 1.0f};
  const float white[4] = {0.9f, 0.9f, 0.85f, 1.0f};
  ambient = new (MM_HERE) Light(Light::kAmbient, grey, 0.0f);
  sun = new (MM_HERE) Light(Light::kDirectional, white, 0.0f);
  sun->setOrientation(0.6f, -0.5f, 0.0f);
  sun->updateWorldTransform();
  lights->insert(ambient);
  lights->insert(sun);
  // The own flags are set only where the stage does the installing, so a page opened while a
  // module is already up leaves it running when it closes.
  if (!PilotTable::isLoaded()) {
    PilotTable::load();
    ownPilots = true;
  }
  if (!SpaceflightWorld::isInstalled()) {
    // What a flight's start brings up besides the world.
    TrailObject::installPool();
    Debris::install();
    SpaceflightWorld::install();
    ownWorld = true;
  }
  if (!Comm::isInstalled()) {
    Comm::install();
    ownComms = true;
  }
  if (withField && !CFieldManager::isInstalled()) {
    CFieldManager::install();
    ownField = true;
  }
}

FlightPageStage::~FlightPageStage() {
  // The lights leave the list before they are deleted, so the list never holds a freed light.
  lights->remove(ambient, false, false);
  lights->remove(sun, false, false);
  delete ambient;
  delete sun;
  delete lights;
  // The world's field objects go back to the grid before the grid goes, and
  // the controls delete their messages with the world, before the comms go.
  if (ownWorld) {
    SpaceflightWorld::remove();
    Debris::uninstall();
    TrailObject::removePool();
  }
  if (ownField) CFieldManager::remove();
  if (ownComms) Comm::remove();
  if (ownPilots) PilotTable::free();
  if (resolver != nullptr) {
    // The earlier resolver is put back only if the stage's own is still current; one installed
    // since then stays in place.
    if (ScriptResolver::current() == resolver) ScriptResolver::install(previousResolver);
    delete resolver;
  }
  // Goes after the resolver, whose starts were looked up in it.
  delete script;
}

void FlightPageStage::loadScript(const char* fileName, uint32_t form, std::initializer_list<const char*> functions) {
  Iff iff(FileName(FT_GAME, fileName).get(), 0);
  // The order matters: the first seek enters the form, and only then is the FUNC chunk looked for
  // inside it.
  if (!iff.seek(form, Iff::kFormOnly | Iff::kEnter) || !iff.seek(kFunctionChunk, Iff::kChunkOnly | Iff::kEnter)) {
    // Unpacks the tag into text from its high byte down: 0x46554E43 gives 46, 55, 4E, 43, which
    // reads "FUNC".
    const char tag[5] = {char(form >> 24), char(form >> 16), char(form >> 8), char(form), 0};
    Fatal("%s::loadScript - no FORM %s with a FUNC chunk in %s\n", pageName, tag, fileName);
    return;
  }
  const int32_t size = iff.getChunkLength();
  // A length of zero or less makes an empty buffer and skips the read.
  std::vector<uint8_t> code(size_t(size > 0 ? size : 0));
  if (size > 0) iff.readBytes(size, code.data());
  iff.exitChunk();
  script = new (MM_HERE) CMasterCodeBlock(code.data(), size);
  auto* made = new (MM_HERE) Resolver(pageName, ScriptResolver::current());
  for (const char* name : functions) {
    uint32_t* start = script->findFunctionStart(crcString(name));
    if (start == nullptr) {
      // The new resolver is not installed yet, so giving up here leaves the earlier one in force.
      Fatal("%s::loadScript - no function %s in %s\n", pageName, name, fileName);
      delete made;
      return;
    }
    made->add(name, start);
  }
  previousResolver = ScriptResolver::current();
  resolver = made;
  ScriptResolver::install(resolver);
}

// Also null for a name that loadScript was not given.
uint32_t* FlightPageStage::functionStart(const char* name) const {
  return resolver != nullptr ? resolver->startOf(name) : nullptr;
}

void FlightPageStage::renewWorld(Camera* camera) {
  if (!ownWorld) return;
  // The camera must let go of the old lists before the world is removed, and getList has to be
  // asked again after install for the new ones. The loops rely on the list numbers running without
  // gaps from kShips to kEffects.
  for (int32_t list = SpaceflightWorld::kShips; list <= SpaceflightWorld::kEffects; ++list) {
    camera->removeObjectList(SpaceflightWorld::getList(list));
  }
  SpaceflightWorld::remove();
  SpaceflightWorld::install();
  for (int32_t list = SpaceflightWorld::kShips; list <= SpaceflightWorld::kEffects; ++list) {
    camera->addObjectList(SpaceflightWorld::getList(list));
  }
}

bool FlightPageStage::renewField(Camera* camera) {
  if (!ownField) return false;
  // The same order as in renewWorld: detach the old list, replace the grid, then attach the list
  // of the new one.
  camera->removeObjectList(CFieldManager::getVisibleList());
  CFieldManager::remove();
  CFieldManager::install();
  camera->addObjectList(CFieldManager::getVisibleList());
  return true;
}

void FlightPageStage::aimCamera(Camera* camera, const Vector& eye, const Vector& target, const Vector& up) {
  Vector look = target - eye;
  const float length = std::sqrt(look.x * look.x + look.y * look.y + look.z * look.z);
  // Written as a negated test so that a NaN length is turned away too, before the division.
  if (!(length > 0.0f)) return;
  // Scales the direction to length 1: a look of (0, 0, 5) has length 5 and becomes (0, 0, 1).
  look = look * (1.0f / length);
  Xform& local = camera->localTransform();
  // Elements 3, 7 and 11 hold the position. It is set directly, as lookAt is given only
  // directions.
  local.m[3] = eye.x;
  local.m[7] = eye.y;
  local.m[11] = eye.z;
  camera->lookAt(nullptr, &up, &look);
}

int32_t FlightPageStage::shipsOnSide(int32_t side) {
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  int32_t count = 0;
  for (int32_t i = 0; ships != nullptr && i < ships->getCount(); ++i) {
    Object* object = ships->get(i);
    // The type is tested first, so only ships are converted to SpaceObject.
    if (object->getObjectType() == OBJECT_SHIP && SpaceObject::from(object)->getSide() == side) count += 1;
  }
  return count;
}

// The restart flag is cleared on every call, so a Space press is reported for that one event and
// not carried over to the next.
IoWinResult FlightPageStage::pageKeys(IoWinEvent* event, bool* restart) {
  *restart = false;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type != IWE_KEY_DOWN) return IWR_HANDLED;
  if (event->code == kKeyEscape) return IWR_DELETE_STOP;
  *restart = event->code == kKeySpace;
  return IWR_HANDLED;
}

void FlightPageStage::stepWorld() {
  Material::advanceClock(Clock::frameTime());
  SpaceflightWorld::update();
}

// Once the count has begun, ended is no longer looked at. From -1 with ended true it goes to 0 and
// gains this frame's time in the same call, so a 0.02 s frame leaves 0.02. Past the limit it
// answers true on each call until the caller sets the count back below zero.
bool FlightPageStage::restartDue(float* sinceEnd, bool ended, float seconds) {
  if (*sinceEnd < 0.0f && ended) *sinceEnd = 0.0f;
  if (*sinceEnd < 0.0f) return false;
  *sinceEnd += Clock::frameTime();
  return *sinceEnd > seconds;
}
