/*
 * Renders the pilot's view from the player ship and builds its gauges from a cockpit file. The
 * constructor creates the structure, the inner camera and the message queue, then loads the file,
 * which chains each gauge and may also enter it in the always-updated and HUD lists. Simulation
 * steps add their time to the clock and take over control messages; render then draws the world,
 * the structure, the flash and the gauges, and uses up both. Flash, streak state, chain tail and
 * hooked cockpit are static, so successive cockpits share them.
 */
#include "game/frontend/Cockpit.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/SpaceDust.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/SpaceControl.h"
#include "game/frontend/CockpitTargetGauge.h"
#include "game/frontend/Gauge.h"
#include "game/frontend/GaugeFactory.h"
#include "game/frontend/PrimElemList.h"

namespace {

// One display-mode group fills four bits, so group n is masked by this value shifted left by 4 x
// n.
constexpr int32_t kGroupMask = 0xf;

constexpr uint32_t kCockpitForm = iffTag("COCK");
constexpr uint32_t kStructureChunk = iffTag("STRU");
constexpr uint32_t kScaleChunk = iffTag("SCAL");
constexpr uint32_t kViewChunk = iffTag("VIEW");
constexpr uint32_t kTargetGaugeTag = iffTag("TARO");
// The 16 bytes of the name plus four floats: the scale and the three offset coordinates.
constexpr int32_t kStructureSize = 32;
constexpr int32_t kStructureNameSize = 16;
// Six 32-bit integers, three multiplier and divider pairs.
constexpr int32_t kScaleSize = 24;
constexpr int32_t kViewSize = 16;
constexpr const char* kLanguageFile = "cockpit";
constexpr const char* kLanguageSection = "Cockpit";
constexpr const char* kKillFont = "eurose20";
constexpr int32_t kKillX = 20;
constexpr int32_t kKillRise = 50;
// The struts sway by half a unit and 5 degrees at the full turn rates.
constexpr float kSwayShift = 0.5f;
constexpr float kSwayRoll = 0.0872664600610733f;
constexpr float kFlashLevels = 255.0f;

// A VIEW coordinate on the screen: value x size x multiplier / divider,
// wide in between (32 bits overflowed at large multipliers, and three 32-bit
// factors can overflow 64), clamped to 32 bits.
int32_t scaleToScreen(int32_t value, int32_t size, int32_t multiplier, int32_t divider) {
  // Four 32-bit factors need at most 125 bits, so the product is exact before the division, which
  // drops the fraction. Value 320 on a width of 1280 with multiplier 1 and divider 640 gives 640.
  // The divider must not be zero; load refuses such a file.
  const __int128 scaled = __int128(value) * size * multiplier / divider;
  if (scaled > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (scaled < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(scaled);
}

const char* where(const Iff& iff, char* text, int32_t room) { return iff.describeLocation(text, room); }

// Turns a tag into printable text, highest byte first: 0x5441524F gives TARO. Bytes outside
// printable ASCII become question marks, so a damaged tag cannot put control characters into the
// log. The array reference makes the compiler insist on room for the terminator.
const char* tagText(uint32_t tag, char (&text)[5]) {
  for (int32_t i = 0; i < 4; ++i) {
    const char c = char((tag >> (24 - 8 * i)) & 0xff);
    text[i] = c >= 0x20 && c <= 0x7e ? c : '?';
  }
  text[4] = 0;
  return text;
}

bool flightSphereVisible(const Vector& center, float radius);

// Writes only static state, so it needs no cockpit at hand, unlike flightSphereVisible, which has
// to ask the hooked one.
void flightCockpitFlash(int32_t red, int32_t green, int32_t blue, int32_t alpha, float seconds) {
  Cockpit::startFlash(red, green, blue, alpha, seconds);
}

// The values each group of the display mode takes: 1 to 4, 16 to 64 and
// 256 to 2048.
struct DisplayGroup {
  int32_t low;
  int32_t high;
};
constexpr DisplayGroup kDisplayGroups[] = {{1, 4}, {16, 64}, {256, 2048}};

// The group (0 to 2) a display-mode value replaces, -1 for none.
int32_t displayGroup(int32_t value) {
  for (int32_t group = 0; group < 3; ++group) {
    // The groups leave gaps: 32 falls in group 1, while 8 lies between groups 0 and 1 and ends up
    // as -1.
    if (value >= kDisplayGroups[group].low && value <= kDisplayGroups[group].high) return group;
  }
  return -1;
}

}  // namespace

// Tail of the chain being built, kept so that linking need not walk from the front. As it is
// static it can belong to another cockpit, so load sets it afresh from its own chain.
Gauge* Cockpit::lastGauge = nullptr;
Cockpit::Flash Cockpit::flash;
uint8_t Cockpit::afterburnerWasEngaged = 0;
uint8_t Cockpit::overspeed = 0;
Cockpit* Cockpit::hooked = nullptr;

namespace {

bool flightSphereVisible(const Vector& center, float radius) {
  Cockpit* cockpit = Cockpit::hookedCockpit();
  // Without a hooked cockpit every sphere counts as visible.
  return cockpit == nullptr || cockpit->sphereVisible(center, radius);
}

}  // namespace

void Cockpit::GaugeList::push(Gauge* gauge) {
  head = new (MM_HERE) Node{gauge, head};
  count += 1;
}

// Walks by the address of the link that leads to each node, so the head is unlinked just like a
// node in the middle. It does not stop at the first match, so a gauge pushed twice goes
// completely. The gauge itself is not deleted.
void Cockpit::GaugeList::remove(Gauge* gauge) {
  for (Node** link = &head; *link != nullptr;) {
    Node* node = *link;
    if (node->gauge != gauge) {
      link = &node->next;
      continue;
    }
    *link = node->next;
    // The update and draw loops park their next node in the cursor before they call a gauge. If
    // that call removes the parked node, the cursor must move on or the loop would continue in
    // freed memory.
    if (cursor == node) cursor = node->next;
    delete node;
    count -= 1;
  }
}

// Frees the nodes only, as the gauges belong to the chain. The null cursor ends a walk that is
// still running.
void Cockpit::GaugeList::clear() {
  while (head != nullptr) {
    Node* node = head;
    head = node->next;
    delete node;
  }
  count = 0;
  cursor = nullptr;
}

Gauge* Cockpit::GaugeList::at(int32_t index) const {
  Node* node = head;
  for (int32_t i = 0; node != nullptr && i < index; ++i) node = node->next;
  // A negative index skips the loop and leaves node at the head, so it has to be rejected here.
  return index >= 0 && node != nullptr ? node->gauge : nullptr;
}

// The structure must exist before load, which gives it its appearance, and the hooks are set last,
// when the cockpit is complete. A null name skips the file and leaves a cockpit without gauges or
// structure appearance.
Cockpit::Cockpit(Ship* playerShip, int32_t listCapacity, int32_t cameraListCapacity, const char* name)
    : DustCamera(cameraListCapacity, 1.0f), ship(static_cast<Object*>(playerShip)) {
  // The ship is the pilot's seat: this view never draws it.
  setIgnoredObject(playerShip);
  // The flash is shared by all cockpits; zeroing it keeps one started earlier from running on in
  // this view.
  flash.duration = 0.0f;
  flash.elapsed = 0.0f;
  for (float& value : flash.color) value = kFlashLevels;
  messages = new (MM_HERE) ControlMessageQueue(kQueueCapacity);
  objectListCapacity = listCapacity > 0 ? listCapacity : 0;
  // A capacity of 0 still allocates one slot, but addObjectList checks against objectListCapacity
  // and so never fills it. The parentheses set the entries to null.
  objectLists = new (MM_HERE) ObjectList*[size_t(objectListCapacity > 0 ? objectListCapacity : 1)]();
  structure = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  structureList = new (MM_HERE) ObjectList(1, 0, false, false, "cockpit structure");
  innerCamera = new (MM_HERE) Camera(kInnerCameraLists);
  innerCamera->addObjectList(structureList);
  if (name != nullptr) {
    const size_t length = std::strlen(name);
    // The cockpit keeps its own copy, terminator included, so the caller's string need not outlive
    // the call.
    cockpitName = new (MM_HERE) char[length + 1];
    std::memcpy(cockpitName, name, length + 1);
    load(cockpitName);
  }
  structureList->insert(structure);
  gaugesShown = 1;
  structureShown = 1;
  section = LanguageManager::loadSection(kLanguageFile, kLanguageSection, 0, false, true);
  // The flight core's questions to the cockpit view and the ships' hit
  // flashes reach the newest cockpit.
  hooked = this;
  FlightHooks::services().sphereVisible = flightSphereVisible;
  ShipHooks::services().cockpitFlash = flightCockpitFlash;
}

Cockpit::~Cockpit() {
  // If a newer cockpit has taken the hooks over, they stay as they are. Otherwise each hook is
  // cleared only if it still holds this file's function.
  if (hooked == this) {
    hooked = nullptr;
    if (FlightHooks::services().sphereVisible == flightSphereVisible) FlightHooks::services().sphereVisible = nullptr;
    if (ShipHooks::services().cockpitFlash == flightCockpitFlash) ShipHooks::services().cockpitFlash = nullptr;
  }
  // The lists go before the gauges they point to.
  alwaysUpdated.clear();
  hud.clear();
  targetGauge = nullptr;
  while (gauges != nullptr) {
    Gauge* gauge = gauges;
    // The successor is read before the gauge that holds it is deleted.
    gauges = gauge->getNext();
    delete gauge;
  }
  // The gauge it pointed to may just have been deleted, and linkGauge would follow it.
  lastGauge = nullptr;
  // Frees the array of pointers only; the registered lists belong to whoever added them.
  delete[] objectLists;
  structureList->remove(structure, false, false);
  delete structure;
  // The camera lets go of the list before the list is deleted.
  innerCamera->removeObjectList(structureList);
  delete structureList;
  delete innerCamera;
  delete messages;
  delete[] cockpitName;
  ship.set(nullptr);
}

// The pointer was stored as an Object, so the way back to Ship goes through Object too. The
// callers in this class test the result for null.
Ship* Cockpit::getShip() const { return static_cast<Ship*>(static_cast<Object*>(ship.get())); }

// Names CStarCamera directly, so a version in DustCamera would be bypassed; deactivate goes
// straight to Object in the same way.
void Cockpit::activate() { CStarCamera::activate(); }

void Cockpit::deactivate() { Object::deactivate(); }

void Cockpit::setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  DustCamera::setViewport(x0, y0, x1, y1);
  // Both cameras need the same viewport, or the structure would not line up with the world behind
  // it.
  innerCamera->setViewport(x0, y0, x1, y1);
}

void Cockpit::takeControlMessages(bool copy) {
  Ship* owner = getShip();
  SpaceControl* control = owner != nullptr ? owner->getSpaceControl() : nullptr;
  if (control == nullptr) {
    // Marking and then consuming empties the queue, so no old messages remain once the ship or its
    // control is gone.
    messages->mark();
    messages->consume();
    return;
  }
  ControlMessageQueue& controls = control->getFirstQueue();
  if (copy) {
    messages->copyFrom(controls);
    return;
  }
  // Only a drawn frame empties the queue, and steps run without one (a
  // covered screen, the frames skipped after a jump): what no frame showed
  // makes room rather than overflowing the queue, which is fatal.
  const int32_t capacity = messages->getCapacity();
  // Distance in a ring; adding the capacity keeps it from going negative. With write index 3, read
  // index 250 and capacity 256 this is 9.
  const int32_t waiting = (messages->getWriteIndex() - messages->getReadIndex() + capacity) % capacity;
  int32_t incoming = 0;
  for (controls.rewind(); !controls.atEnd(); controls.next()) incoming += 1;
  // Equal indices mean an empty ring, so at most capacity - 1 messages fit. With 250 waiting and 6
  // arriving the sum is 256, and the 250 old ones are dropped.
  if (waiting + incoming >= capacity) {
    messages->mark();
    messages->consume();
  }
  messages->appendFrom(controls);
  messages->mark();
}

bool Cockpit::alter(float dt) {
  // The clock collects the time since the gauges were last updated. Several steps before one frame
  // add up, and drawGauges sets it back to zero.
  clock += dt;
  takeControlMessages(false);
  return Object::alter(dt);
}

bool Cockpit::inactiveAlter(float dt) {
  clock += dt;
  takeControlMessages(true);
  for (alwaysUpdated.cursor = alwaysUpdated.head; alwaysUpdated.cursor != nullptr;) {
    Node* node = alwaysUpdated.cursor;
    // Advance before the update, so that a gauge may unlink itself or its neighbour during the
    // call.
    alwaysUpdated.cursor = node->next;
    node->gauge->update(dt);
  }
  return Object::inactiveAlter(dt);
}

void Cockpit::swayStructure(Ship* owner, const Engines* engines) {
  // Starting from the ship's pose each frame keeps the sway from building up over frames.
  structure->localTransform() = owner->getWorld();
  structure->updateWorldTransform();
  Vector offset = structureOffset;
  const Engines::PerformanceSet* performance = engines != nullptr ? engines->current : nullptr;
  if (performance != nullptr) {
    // A zero maximum rate gives no sway on that axis (the ratio would be
    // infinite or NaN).
    const auto ratio = [](float rate, float maximum) { return maximum != 0.0f ? rate / maximum : 0.0f; };
    const float yaw = ratio(owner->getYawRate(), (*performance)[Engines::kYawRate]);
    const float pitch = ratio(owner->getPitchRate(), (*performance)[Engines::kPitchRate]);
    const float roll = ratio(owner->getRollRate(), (*performance)[Engines::kRollRate]);
    // At half the full yaw rate this shifts the structure by -0.25 in x, and the first roll below
    // turns it by about -2.5 degrees. The turn from the roll rate is applied on top, so the two
    // can cancel out.
    offset.x -= kSwayShift * yaw;
    offset.y += kSwayShift * pitch;
    structure->roll(-(yaw * kSwayRoll));
    structure->roll(roll * kSwayRoll);
  }
  structure->moveBy(offset);
}

// Has two paths. With the gauges shown, the whole chain is updated and drawn, followed by the kill
// count. With them hidden, the always-updated gauges still get their time but only the HUD list is
// drawn. Either path uses up the clock.
void Cockpit::drawGauges() {
  if (gaugesShown != 0) {
    // All gauges are updated before the first is drawn, so the picture shows one moment
    // throughout.
    for (Gauge* gauge = gauges; gauge != nullptr; gauge = gauge->getNext()) gauge->update(clock);
    clock = 0.0f;
    if (targetGauge != nullptr) targetGauge->setHudMode(false);
    for (Gauge* gauge = gauges; gauge != nullptr; gauge = gauge->getNext()) gauge->draw();
    Font* font = LanguageManager::getFont(kKillFont, 255, 255, 255);
    if (font != nullptr) {
      font->setProportional(true);
      font->setDrawAlpha(1);
      char text[32];
      std::snprintf(text, sizeof text, "KILLS : %i", int(PlayerControl::getKillCount()));
      // On a screen 480 high the line is placed at y 430.
      font->putStrAt(text, kKillX, GL::getScreenHeight() - kKillRise);
    }
    return;
  }
  for (alwaysUpdated.cursor = alwaysUpdated.head; alwaysUpdated.cursor != nullptr;) {
    Node* node = alwaysUpdated.cursor;
    alwaysUpdated.cursor = node->next;
    node->gauge->update(clock);
  }
  if (targetGauge != nullptr) targetGauge->setHudMode(true);
  for (hud.cursor = hud.head; hud.cursor != nullptr;) {
    Node* node = hud.cursor;
    hud.cursor = node->next;
    // Among the HUD gauges only the targeting gauge gets its time here; another one advances only
    // if it is in the always-updated list as well.
    if (node->gauge == targetGauge) node->gauge->update(clock);
    node->gauge->draw();
  }
  // Cleared only now, because both loops above need the elapsed time.
  clock = 0.0f;
}

// The order matters: poses first, then the world, the structure over it, the wash, and the gauges
// on top. The flash timer must run before drawGauges, which clears the clock. Without a ship
// nothing is touched, and the queue keeps its messages.
bool Cockpit::render(bool flag) {
  Ship* owner = getShip();
  if (owner == nullptr) return false;
  // Sets the limit of what this frame shows; the consume at the end then releases it, after the
  // gauges have had their chance to read it.
  messages->mark();
  localTransform() = owner->getWorld();
  updateWorldTransform();
  // The inner camera shares the ship's pose with the structure, so only the structure's offset and
  // sway move it in the picture.
  innerCamera->localTransform() = owner->getWorld();
  innerCamera->updateWorldTransform();
  const auto* engines = static_cast<const Engines*>(owner->getSystem(SYSTEM_ENGINES));
  if (gaugesShown != 0 && structureShown != 0) swayStructure(owner, engines);
  // The dust streaks from the afterburner's start until the ship has slowed
  // to its top speed again.
  if (engines != nullptr && engines->afterburnerOn != 0) {
    afterburnerWasEngaged = 1;
    overspeed = 1;
  } else if (afterburnerWasEngaged != 0) {
    // Without engine data the limit is 0, so the streaks last until the ship stands still.
    const float top = engines != nullptr && engines->current != nullptr ? (*engines->current)[Engines::kAfterburnerSpeed] : 0.0f;
    const Vector& velocity = owner->getVelocity();
    // Comparing squares avoids a root: at speed 120 with a limit of 100, 14400 exceeds 10000 and
    // the streaks go on.
    if (velocity.dot(velocity) <= top * top) {
      afterburnerWasEngaged = 0;
      overspeed = 0;
    } else {
      overspeed = 1;
    }
  }
  const bool streaks = overspeed != 0;
  // The flag is global and is reset after the world is drawn, so it does not carry over into other
  // views.
  if (streaks) SpaceDust::drawStreaks = true;
  // The gauges cover the flares' places on the screen.
  const bool suppressFlares = gaugesShown != 0 && !LensFlare::suppressed;
  if (suppressFlares) LensFlare::suppressed = true;
  const bool drawn = CStarCamera::render(flag);
  if (suppressFlares) LensFlare::suppressed = false;
  if (streaks) SpaceDust::drawStreaks = false;
  // The struts over the world; a cockpit without a structure appearance
  // has nothing to draw there.
  if (gaugesShown != 0 && structure->getAppearance() != nullptr) innerCamera->render(true);
  flash.elapsed += clock;
  if (flash.elapsed < flash.duration) {
    // Elapsed is below duration here, so duration is above zero and the division is sound. With
    // 0.125 of 0.5 seconds gone the fade is 0.75, which takes a colour level of 255 to 191, and
    // the translucency likewise.
    const float fade = 1.0f - flash.elapsed / flash.duration;
    GLWashControl wash;
    wash.r = int32_t(flash.color[0] * fade);
    wash.g = int32_t(flash.color[1] * fade);
    wash.b = int32_t(flash.color[2] * fade);
    wash.translucency = int32_t(fade * kFlashLevels);
    if (GL* gl = GL::current()) gl->control(GL_CONTROL_WASH, &wash);
  }
  drawGauges();
  drawMessage();
  messages->consume();
  return drawn;
}

// A new flash replaces the running one and starts from zero; colours do not add up.
void Cockpit::startFlash(int32_t red, int32_t green, int32_t blue, int32_t alpha, float seconds) {
  flash.color[0] = float(red);
  flash.color[1] = float(green);
  flash.color[2] = float(blue);
  flash.color[3] = float(alpha);
  flash.duration = seconds;
  flash.elapsed = 0.0f;
}

bool Cockpit::sphereVisible(const Vector& center, float radius) {
  // Clears the far plane's bit from the mask, so distance alone never hides a sphere.
  return sphereInFrustum(center, radius, kAllPlanes & ~(1u << kFar));
}

void Cockpit::setRectAll(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (Gauge* gauge = gauges; gauge != nullptr; gauge = gauge->getNext()) gauge->setRect(x0, y0, x1, y1);
}

void Cockpit::updateAll(float dt) {
  for (Gauge* gauge = gauges; gauge != nullptr; gauge = gauge->getNext()) gauge->update(dt);
}

void Cockpit::pauseAll() {
  for (Gauge* gauge = gauges; gauge != nullptr; gauge = gauge->getNext()) gauge->pause();
}

void Cockpit::resumeAll() {
  for (Gauge* gauge = gauges; gauge != nullptr; gauge = gauge->getNext()) gauge->resume();
}

int32_t Cockpit::getGaugeCount() const {
  int32_t count = 0;
  for (Gauge* gauge = gauges; gauge != nullptr; gauge = gauge->getNext()) count += 1;
  return count;
}

// Appends at the tail so that the chain keeps file order. The start is lastGauge or, if that is
// null, the first gauge, and the walk goes on to the true end in case the hint lags behind.
void Cockpit::linkGauge(Gauge* gauge, bool alwaysUpdatedGauge, bool hudGauge) {
  if (gauges == nullptr) {
    gauges = gauge;
  } else {
    Gauge* tail = lastGauge != nullptr ? lastGauge : gauges;
    while (tail->getNext() != nullptr) tail = tail->getNext();
    tail->setNext(gauge);
  }
  gauge->setNext(nullptr);
  lastGauge = gauge;
  if (alwaysUpdatedGauge) alwaysUpdated.push(gauge);
  if (hudGauge) hud.push(gauge);
}

// Removes every reference the cockpit holds to the gauge but does not delete it, so the caller
// owns it afterwards. It must run before the gauge is destroyed.
void Cockpit::unlinkGauge(Gauge* gauge) {
  alwaysUpdated.remove(gauge);
  hud.remove(gauge);
  if (targetGauge != nullptr && static_cast<Gauge*>(targetGauge) == gauge) targetGauge = nullptr;
  Gauge* previous = nullptr;
  for (Gauge* at = gauges; at != nullptr; previous = at, at = at->getNext()) {
    if (at != gauge) continue;
    if (previous == nullptr) {
      gauges = at->getNext();
    } else {
      previous->setNext(at->getNext());
    }
    // The tail steps back to the predecessor, or to null if this was the only gauge.
    if (lastGauge == gauge) lastGauge = previous;
    break;
  }
  gauge->setNext(nullptr);
}

void Cockpit::load(const char* name) {
  Iff iff(FileName(FT_COCKPIT, name).get(), 0);
  load(iff);
  iff.close();
}

// Expects STRU, then SCAL directly after it, then the gauge FORMs. SCAL has to come first because
// loadgauge uses its factors. Each Fatal is followed by a return or break, since the report can
// come back.
void Cockpit::load(Iff& iff) {
  char text[256];
  if (!iff.seekForm(kCockpitForm, Iff::kRewind | Iff::kEnter)) {
    Fatal("Cockpit::load: cannot find FORM COCK (%s)\n", where(iff, text, int32_t(sizeof text)));
    return;
  }
  if (!iff.seekChunk(kStructureChunk, Iff::kEnter)) {
    Fatal("Cockpit::load: In FORM COCK, cannot find required CHUNK STRU (%s)\n", where(iff, text, int32_t(sizeof text)));
    return;
  }
  if (iff.getChunkLength() != kStructureSize) {
    Fatal("Cockpit::load: Illegal CHUNK STRUcture (%s)\n", where(iff, text, int32_t(sizeof text)));
    return;
  }
  // One byte more than the field, zeroed, so a name that fills all 16 bytes is still terminated.
  char appearance[kStructureNameSize + 1] = {};
  iff.readBytes(kStructureNameSize, appearance);
  const float scale = iff.readFloat();
  structureOffset.x = iff.readFloat();
  structureOffset.y = iff.readFloat();
  structureOffset.z = iff.readFloat();
  if (appearance[0] != 0) structure->setAppearanceByName(appearance, scale);
  iff.exitChunk();
  // STRU was searched for, but SCAL must be the very next block.
  if (iff.getCurrentTag() != kScaleChunk || !iff.enterChunk()) {
    Fatal("Cockpit::load: In FORM COCK, cannot find required CHUNK SCAL\n");
    return;
  }
  if (iff.getChunkLength() != kScaleSize) {
    Fatal("Cockpit::load: Warning: Illegal CHUNK SCALe.\n");
    return;
  }
  // The file interleaves each multiplier with its divider.
  screenScale.xMultiplier = iff.readInt32();
  screenScale.xDivider = iff.readInt32();
  screenScale.yMultiplier = iff.readInt32();
  screenScale.yDivider = iff.readInt32();
  screenScale.thirdMultiplier = iff.readInt32();
  screenScale.thirdDivider = iff.readInt32();
  iff.exitChunk();
  // The VIEW rectangles divide by these.
  if (screenScale.xDivider == 0 || screenScale.yDivider == 0) {
    Fatal("Cockpit::load: Illegal divider in CHUNK SCALe.\n");
    return;
  }
  lastGauge = nullptr;
  // Finds the tail of this cockpit's own chain, so a second load appends to the gauges already
  // there.
  for (Gauge* tail = gauges; tail != nullptr; tail = tail->getNext()) lastGauge = tail;
  while (!iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    const GaugeFactoryEntry* entry = findGaugeFactoryEntry(tag);
    if (entry == nullptr) {
      char letters[5];
      char location[240];
      std::snprintf(text, sizeof text, "%s/%s", where(iff, location, int32_t(sizeof location)), tagText(tag, letters));
      DebugMessage("Cockpit::load() Ignoring unexpected %s\n", text);
      // A block that cannot be skipped is broken (the Iff has reported it).
      if (!iff.skip(1)) break;
      continue;
    }
    // Comparing this count after create shows whether the gauge has read past its FORM.
    const int32_t blocksBefore = iff.getCount(0, 0);
    Gauge* gauge = entry->create(this, iff);
    if (entry->readsOwnForm) {
      // The gauge leaves its FORM; one that could not be made leaves it
      // where it was.
      const bool moved = iff.getCount(0, 0) != blocksBefore || iff.skip(1);
      if (gauge != nullptr) {
        gauge->setElements(nullptr);
        linkGauge(gauge, entry->alwaysUpdated, entry->hud);
      }
      // Neither the gauge nor the skip moved the file on, so another round would meet the same
      // block forever.
      if (!moved) break;
    } else {
      if (gauge == nullptr) {
        if (!iff.skip(1)) break;
        continue;
      }
      // Linked before it is loaded, so that loadgauge can drop it through unlinkGauge.
      linkGauge(gauge, entry->alwaysUpdated, entry->hud);
      gauge->setElements(new (MM_HERE) PrimElemList(this));
      // After a false result the gauge may already be deleted, so it must not be used again. A
      // dropped gauge lets the loop go on to the next block, while a fatal report ends it.
      if (!loadgauge(iff, gauge)) {
        if (fatalText()[0] != 0) break;
        continue;
      }
      gauge->getElements()->preProcess();
      gauge->loadBitmap();
    }
    // The last TARO of the file is the targeting gauge.
    if (tag == kTargetGaugeTag) {
      // The cast yields null for a gauge that was not made or is of another type, and the previous
      // targeting gauge then stays.
      if (auto* targeting = dynamic_cast<CockpitTargetGauge*>(gauge)) targetGauge = targeting;
    }
    // A fatal report that returned (only under a fuzzer) leaves the file
    // position anywhere: stop reading.
    if (fatalText()[0] != 0) break;
  }
  iff.exitForm();
}

// Needs the gauge linked and its element list set. On success both the inner and the outer FORM
// have been left, so load stands at the next block.
bool Cockpit::loadgauge(Iff& iff, Gauge* gauge) {
  char text[256];
  if (!iff.enterForm()) {
    Fatal("Cockpit::loadgauge: a gauge is not a FORM (%s)\n", where(iff, text, int32_t(sizeof text)));
    return false;
  }
  if (iff.getCurrentTag() != kViewChunk || !iff.enterChunk()) {
    DebugMessage("Cockpit::loadgauge: Gauge must have a CHUNK VIEWport.\n");
    DebugMessage("                    This cockpit gauge will not be loaded.\n");
    // Leaves the FORM so that the loop in load finds the next gauge, then unlinks before deleting,
    // as the chain and lists still point to the gauge.
    iff.exitForm();
    unlinkGauge(gauge);
    delete gauge;
    return false;
  }
  if (iff.getChunkLength() != kViewSize) {
    Fatal("Cockpit::loadgauge: Illegal CHUNK VIEWport.\n");
    return false;
  }
  const int32_t left = iff.readInt32();
  const int32_t top = iff.readInt32();
  const int32_t right = iff.readInt32();
  const int32_t bottom = iff.readInt32();
  iff.exitChunk();
  const int32_t width = GL::getScreenWidth();
  const int32_t height = GL::getScreenHeight();
  const int32_t x1 = scaleToScreen(left, width, screenScale.xMultiplier, screenScale.xDivider);
  const int32_t y1 = scaleToScreen(top, height, screenScale.yMultiplier, screenScale.yDivider);
  const int32_t x2 = scaleToScreen(right, width, screenScale.xMultiplier, screenScale.xDivider);
  const int32_t y2 = scaleToScreen(bottom, height, screenScale.yMultiplier, screenScale.yDivider);
  if (!iff.enterForm()) {
    Fatal("Cockpit::loadgauge: no FORM of elements after CHUNK VIEWport (%s)\n", where(iff, text, int32_t(sizeof text)));
    return false;
  }
  gauge->getElements()->load(iff);
  iff.exitForm();
  gauge->setRect(x1, y1, x2, y2);
  iff.exitForm();
  return true;
}

bool Cockpit::showAll() {
  // Inserts only if the structure was taken out, so it is never in the list twice.
  if (structureShown == 0) structureList->insert(structure);
  gaugesShown = 1;
  structureShown = 1;
  return true;
}

// The structure stays in its list, but render skips both its sway and the inner camera while the
// gauges are hidden.
void Cockpit::hideGauges() { gaugesShown = 0; }

void Cockpit::hideStructure() {
  // The flag keeps a second call from removing it again. Lists added through addCameraObjectList
  // are still drawn.
  if (structureShown != 0) structureList->remove(structure, false, false);
  structureShown = 0;
}

void Cockpit::setDisplayMode(int32_t value) {
  if (value == kRestoreDisplayMode) {
    displayMode = kDefaultDisplayMode;
    return;
  }
  const int32_t group = displayGroup(value);
  if (group < 0) return;
  // Clears the group's four bits and puts the value in. From the default 276 (256 + 16 + 4), a
  // value of 32 clears 16 to leave 260 and gives 292; the other two groups keep their setting.
  displayMode = (displayMode & ~(kGroupMask << (group * 4))) | value;
}

void Cockpit::addObjectList(ObjectList* list) {
  if (list == nullptr) return;
  // The array holds the capacity given at construction; one more would
  // write past it.
  if (objectListCount >= objectListCapacity) {
    Fatal("Cockpit::addObjectList: list overflow (%d of %d)\n", int(objectListCount + 1), int(objectListCapacity));
    return;
  }
  int32_t at = 0;
  while (at < objectListCount && objectLists[at]->getSortKey() < list->getSortKey()) ++at;
  // Shifts from the back so that no entry is overwritten before it has moved. Adding key 3 to keys
  // 1, 3, 5 stops at index 1 and moves two entries.
  for (int32_t i = objectListCount; i > at; --i) objectLists[i] = objectLists[i - 1];
  objectLists[at] = list;
  objectListCount += 1;
}

ObjectList* Cockpit::getObjectList(int32_t index) const {
  return index >= 0 && index < objectListCount ? objectLists[index] : nullptr;
}

void Cockpit::addCameraObjectList(ObjectList* list) {
  if (list != nullptr) innerCamera->addObjectList(list);
}
