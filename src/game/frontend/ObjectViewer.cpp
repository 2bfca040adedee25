/*
 * Loads a list of viewable objects, shows one as a lit, turning model and draws its statistics
 * over it. The constructor binds the menu's controls, reads the entries, builds the lights, list
 * and camera and then shows the first entry. Menu events do not move the model themselves:
 * sendEvent sets speeds and flags, update adds the speeds to the angles and the distance and
 * copies the sliders to the lights, and draw places the model and renders it. Controls may be null
 * when a fatal report returns, so their users check them.
 */
#include "game/frontend/ObjectViewer.h"

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Vector.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/MenuResource.h"
#include "engine/ui/MenuSliderBar.h"
#include "engine/ui/MenuText.h"
#include "engine/ui/String.h"
#include "game/flight/ObjectPosition.h"
#include "game/frontend/CViewerObjectManager.h"
#include "game/mission/CampaignHooks.h"
#include "platform/win95/Wind.h"

namespace {

// The menus' cursor, while the screen is open.
constexpr int32_t kCursorMode = 3;
constexpr uint32_t kListForm = iffTag("LIST");
// Tags are four characters long, hence the trailing space.
constexpr uint32_t kObjectForm = iffTag("OBJ ");
constexpr uint32_t kDataChunk = iffTag("DATA");
constexpr uint32_t kStatChunk = iffTag("STAT");
constexpr uint32_t kWeaponChunk = iffTag("WEAP");
constexpr int32_t kLocationRoom = 256;

constexpr const char* kTextFile = "oviewer";
constexpr const char* kTextSection = "ViewerStats";
constexpr const char* kCameraName = "object viewer cam";
constexpr int32_t kListCapacity = 10;
constexpr int32_t kCameraLists = 1;
// The second capability byte of the rasterizer's pixel format: without it
// the lights take one grey level (the three sliders of a light move as one).
constexpr int32_t kColouredLightCapability = 1;
// The viewport's right edge with its two low bits set, so that its width is
// a multiple of four pixels.
constexpr int32_t kRightEdgeBits = 3;
constexpr float kQuarterTurn = 0.7853982f;  // pi/4

constexpr const char* kSliderNames[ObjectViewer::kSliderCount] = {
    "redAmbientSlider", "greenAmbientSlider", "blueAmbientSlider",
    "redSpotSlider",    "greenSpotSlider",    "blueSpotSlider"};
// The slider event of each slider, in the same order.
constexpr int32_t kSliderEvents[ObjectViewer::kSliderCount] = {700, 705, 710, 715, 720, 725};

// Ids that arrive in sendEvent. The "Again" ids do the same as their plain partners, and the
// "Released" ids go through stopOnRelease, so they can leave a turn running.
enum Event : int32_t {
  kNext = 1,
  kPrevious = 2,
  kStatisticsOn = 3,
  kStatisticsOff = 4,
  kYawStop = 600,
  kYawLeft = 601,
  kYawRight = 602,
  kYawLeftAgain = 603,
  kPitchStop = 610,
  kPitchUp = 611,
  kPitchDown = 612,
  kPitchUpAgain = 613,
  kRollStop = 620,
  kRollLeft = 621,
  kRollRight = 622,
  kRollLeftAgain = 623,
  kYawPositiveReleased = 220,
  kYawNegativeReleased = 230,
  kPitchPositiveReleased = 250,
  kPitchNegativeReleased = 260,
  kRollPositiveReleased = 280,
  kRollNegativeReleased = 290,
  kZoomIn = 630,
  kZoomOut = 631,
  kZoomStop = 632,
  kClose = 9999,
};

// A released turn button stops the turn in its direction unless the turn
// is continuous.
void stopOnRelease(MenuResourceInteger* continuous, bool positive, float* speed) {
  // A missing control counts as "not continuous", so the release stops the turn.
  if (continuous != nullptr && continuous->getValue() != 0) return;
  // The sign test keeps a late release from cancelling the opposite turn: with a speed of -0.05
  // the release of the positive button changes nothing.
  if (positive ? *speed > 0.0f : *speed < 0.0f) *speed = 0.0f;
}

bool readWords(Iff& iff, std::vector<int32_t>& words) {
  // The division drops a partial word: a chunk of 10 bytes gives 2 numbers, and an empty chunk
  // gives an empty list.
  const int32_t count = iff.getChunkLength() / 4;
  words.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) words[size_t(i)] = iff.readInt32();
  return true;
}

// Reads one entry with the reader already inside its form. DATA is required, STAT and WEAP are
// optional; on false the caller drops the entry and stops reading the list.
bool readEntry(Iff& iff, ObjectViewer::Entry& entry) {
  char location[kLocationRoom];
  if (!iff.seek(kDataChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("ObjectViewer::ObjectViewer - (DB) VIEWER entry without CHUNK DATA (%s)",
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // The length is checked before the two 4-byte reads below, so that they stay inside the chunk.
  if (iff.getChunkLength() < 8) {
    Fatal("ObjectViewer::ObjectViewer - (DB) VIEWER CHUNK DATA of %d bytes, 8 needed (%s)",
          int(iff.getChunkLength()), iff.describeLocation(location, kLocationRoom));
    return false;
  }
  entry.number = iff.readInt32();
  entry.nameText = iff.readInt32();
  iff.exitChunk();
  // The search is asked to rewind so that the order of the chunks does not matter. Without STAT
  // the entry keeps an empty list of texts.
  if (iff.seek(kStatChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    readWords(iff, entry.statTexts);
    iff.exitChunk();
  }
  if (iff.seek(kWeaponChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
    readWords(iff, entry.weapons);
    iff.exitChunk();
  }
  // An unknown object number is reported while loading, before the player can step to the entry.
  if (CViewerObjectManager::find(entry.number) == nullptr) {
    Fatal("CViewerObjectManager::createViewerObject object %i not found\n", int(entry.number));
    return false;
  }
  return true;
}

}  // namespace

bool ObjectViewer::readEntries(Iff& iff, std::vector<Entry>& out) {
  out.clear();
  char location[kLocationRoom];
  iff.goToTop();
  if (!iff.seek(kListForm, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("ObjectViewer::ObjectViewer - (DB) VIEWER has no FORM LIST (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  while (!iff.atEndOfForm()) {
    if (iff.getCurrentTag() != kObjectForm || !iff.enterForm()) {
      // Blocks other than object forms are passed over one at a time. A failed skip must end the
      // loop, as the reader would otherwise stay on the same block for ever.
      if (!iff.skip(1)) {
        Fatal("ObjectViewer::ObjectViewer - (DB) VIEWER broken block (%s)", iff.describeLocation(location, kLocationRoom));
        return false;
      }
      continue;
    }
    Entry entry;
    const bool read = readEntry(iff, entry);
    // The form is left before the result is tested, so that success and failure both bring the
    // reader back to the level of the list.
    iff.exitForm();
    if (!read) return false;
    out.push_back(std::move(entry));
  }
  iff.exitForm();
  return true;
}

// Jumps to the other end and is not a modulo: of 5 entries, index 7 gives 0 and -3 gives 4. The
// empty list is tested first because count - 1 would be -1; its answer 0 then makes getEntry
// return null.
int32_t ObjectViewer::wrapIndex(int32_t index, int32_t count) {
  if (count <= 0) return 0;
  if (index >= count) return 0;
  if (index < 0) return count - 1;
  return index;
}

// For a radius of 10 the range is 10 to 50 and a zoom step is 5: from 48 outwards 53 is cut to 50,
// from 12 inwards 7 is raised to 10.
float ObjectViewer::zoomedDistance(float value, float speed, float radius) {
  const float moved = value + speed;
  if (moved < radius) return radius;
  if (moved > kMaxDistanceInRadii * radius) return kMaxDistanceInRadii * radius;
  return moved;
}

// Quadrants run 0 upper right, 1 upper left, 2 lower left, 3 lower right; any other number acts as
// 2. Quadrant 1 gives a pitch of 45 degrees and a yaw of -45 near or 225 far.
void ObjectViewer::spotlightAngles(int32_t quadrant, int32_t position, float* yawAngle, float* pitchAngle) {
  const bool upper = quadrant == 0 || quadrant == 1;
  const bool right = quadrant == 0 || quadrant == 3;
  *pitchAngle = upper ? kQuarterTurn : -kQuarterTurn;
  // The far yaws are the near ones mirrored front to back: 45 becomes 180 - 45 = 135, and -45
  // becomes 180 + 45 = 225. The pitch does not depend on the position.
  if (position == 0) {
    *yawAngle = right ? kQuarterTurn : -kQuarterTurn;
  } else {
    *yawAngle = right ? 3.0f * kQuarterTurn : 5.0f * kQuarterTurn;
  }
}

void ObjectViewer::install() { CampaignHooks::setOpener(CampaignHooks::kObjectViewer, open); }

void ObjectViewer::open(int32_t) { new (MM_HERE) ObjectViewer; }

ObjectViewer::ObjectViewer() : MenuFileElement(kMenuName) {
  // Paired with the pop in the destructor; one without the other would leave the cursor modes out
  // of step.
  Wind::pushCursorMode(kCursorMode);
  // Must come before the sliders are set and showEntry runs, as both use the pointers found here.
  bind();
  for (int32_t i = 0; i < kSliderCount; ++i)
    if (sliders[i] != nullptr) sliders[i]->setPosition(i < 3 ? kAmbientLevel : kSpotLevel);
  {
    Iff iff(FileName(FT_GAMEFLOW, kListName).get(), 0);
    // The result is not needed: after a failure the entries read so far are shown, and with none
    // showEntry leaves the window without a model.
    readEntries(iff, entries);
  }
  LanguageManager::loadSection(kTextFile, kTextSection, 0, false, true);
  list = new (MM_HERE) ObjectList(kListCapacity, 0, true, true, kCameraName);
  const float ambientColor[4] = {kAmbientLevel, kAmbientLevel, kAmbientLevel, kAmbientLevel};
  ambient = new (MM_HERE) Light(Light::kAmbient, ambientColor, 0.0f);
  const float spotColor[4] = {kSpotLevel, kSpotLevel, kSpotLevel, kSpotLevel};
  spotlight = new (MM_HERE) Light(Light::kDirectional, spotColor, 0.0f);
  spotlight->yaw(-kQuarterTurn);
  spotlight->pitch(kQuarterTurn);
  list->insert(ambient);
  list->insert(spotlight);
  camera = new (MM_HERE) Camera(kCameraLists);
  camera->setName(kCameraName);
  // A right edge of 637 becomes 639, which from a left edge of 0 makes 640 columns. The width is a
  // multiple of four when the left edge is one too.
  camera->setViewport(objectWindow.x0, objectWindow.y0, objectWindow.x1 | kRightEdgeBits, objectWindow.y1);
  camera->addObjectList(list);
  // Needs the entries, the object list and the text window, so it follows all of them.
  showEntry();
  linkedColours = GL::getPixelFormat().capabilities[kColouredLightCapability] == 0;
}

ObjectViewer::~ObjectViewer() {
  Wind::popCursorMode();
  // The camera lets go of the list before the list is deleted. The lights and the model are still
  // in the list when it is cleared and get no delete of their own here.
  camera->removeObjectList(list);
  list->clear(true);
  delete list;
  delete camera;
}

// Goes on after a report that returns, so several missing controls are each named and their
// pointers stay null.
void ObjectViewer::bind() {
  const auto report = [](const char* what, const char* name) {
    Fatal("ObjectViewer::ObjectViewer - (DB) menu \"%s\" has no %s \"%s\"", kMenuName, what, name);
  };
  if (MenuElement* window = findByName("objectWindow")) {
    window->getScreenRect(&objectWindow);
  } else {
    report("element", "objectWindow");
  }
  const auto integer = [this, &report](const char* name) {
    MenuResourceInteger* found = findSharedInt(name);
    if (found == nullptr) report("integer", name);
    return found;
  };
  rgbControl = integer("rgbControl");
  spotlightQuadrant = integer("spotlightQuadrant");
  spotlightPosition = integer("spotlightPosition");
  continuousYaw = integer("continuousYaw");
  continuousPitch = integer("continuousPitch");
  continuousRoll = integer("continuousRoll");
  for (int32_t i = 0; i < kSliderCount; ++i) {
    // The cast makes an element of the right name but another kind count as missing.
    sliders[i] = dynamic_cast<MenuSliderBar*>(findByName(kSliderNames[i]));
    if (sliders[i] == nullptr) report("slider", kSliderNames[i]);
  }
  textWindow = dynamic_cast<MenuText*>(findByName("textWindow"));
  if (textWindow == nullptr) report("text", "textWindow");
}

const ObjectViewer::Entry* ObjectViewer::getEntry(int32_t index) const {
  return index >= 0 && index < getEntryCount() ? &entries[size_t(index)] : nullptr;
}

const float* ObjectViewer::getAmbientColor() const { return ambient->getColor(); }
const float* ObjectViewer::getSpotColor() const { return spotlight->getColor(); }

float ObjectViewer::radius() const {
  // A model without an extent still zooms within a unit's bounds.
  const float value = shown != nullptr ? shown->getRadius() : 0.0f;
  return value > 0.0f ? value : 1.0f;
}

// Callers may leave current one step outside the list; it is wrapped here before use. The turn
// angles and all speeds carry over to the new model, while the distance starts afresh.
void ObjectViewer::showEntry() {
  current = wrapIndex(current, getEntryCount());
  if (shown != nullptr) {
    // Taken out of the list before the delete, so that the list keeps no pointer to a deleted
    // model.
    list->remove(shown, false, false);
    delete shown;
    shown = nullptr;
  }
  const Entry* entry = getEntry(current);
  if (entry == nullptr) return;
  shown = CViewerObjectManager::createViewerObject(entry->number);
  if (shown == nullptr) return;
  list->insert(shown);
  // radius() reads shown, so this has to follow its assignment. A model of radius 10 starts at 30.
  distance = kStartDistanceInRadii * radius();
  const Vector& centre = shown->getCenter();
  setPosition(shown, Vector(-centre.x, -centre.y, -centre.z));
  if (textWindow != nullptr) {
    LanguageSection* texts = LanguageManager::loadSection(kTextFile, kTextSection, 0, false, false);
    // A text number from the file is checked against the section's size before it is looked up.
    if (texts != nullptr && entry->nameText >= 0 && entry->nameText < texts->getCount()) {
      if (String* name = texts->getStr(entry->nameText)) textWindow->setText(*name);
    }
  }
}

void ObjectViewer::sliderMoved(int32_t slider) {
  MenuSliderBar* moved = sliders[slider];
  if (!linkedColours || moved == nullptr) return;
  // First slider of the moved one's group: moving slider 4 gives 3, so 3 and 5 follow it and the
  // ambient group stays as it is.
  const int32_t first = slider < 3 ? 0 : 3;
  for (int32_t i = first; i < first + 3; ++i)
    if (sliders[i] != nullptr && sliders[i] != moved) sliders[i]->setPosition(moved->getPosition());
}

IoWinResult ObjectViewer::processEvent(IoWinEvent* event) {
  // done is set by kClose inside sendEvent and takes effect here with the next event, so the
  // window is not deleted while it is still handling the click.
  if (event->type == IWE_SHUTDOWN || done) return IWR_DELETE_PASS;
  if (event->type == IWE_KEY_DOWN && event->code == kKeyEscape) return IWR_DELETE_STOP;
  MenuElement::processEvent(event);
  // The base class's answer is dropped: whatever the menu made of the event, it is reported as
  // handled.
  return IWR_HANDLED;
}

void ObjectViewer::sendEvent(int32_t eventId, MenuElement* source) {
  MenuElement::sendEvent(eventId, source);
  // Measured in radii so that small and large models zoom at the same apparent rate; the speed
  // stays as set until another zoom event.
  const float zoomStep = kZoomSpeedInRadii * radius();
  switch (eventId) {
    case kNext:
      ++current;
      showEntry();
      break;
    case kPrevious:
      --current;
      showEntry();
      break;
    case kStatisticsOn:
      showStatistics = true;
      break;
    case kStatisticsOff:
      showStatistics = false;
      break;
    case kYawStop:
      yawSpeed = 0.0f;
      break;
    case kYawLeft:
    case kYawLeftAgain:
      yawSpeed = kTurnSpeed;
      break;
    case kYawRight:
      yawSpeed = -kTurnSpeed;
      break;
    case kPitchStop:
      pitchSpeed = 0.0f;
      break;
    case kPitchUp:
    case kPitchUpAgain:
      pitchSpeed = kTurnSpeed;
      break;
    case kPitchDown:
      pitchSpeed = -kTurnSpeed;
      break;
    case kRollStop:
      rollSpeed = 0.0f;
      break;
    case kRollLeft:
    case kRollLeftAgain:
      rollSpeed = kTurnSpeed;
      break;
    case kRollRight:
      rollSpeed = -kTurnSpeed;
      break;
    case kYawPositiveReleased:
    case kYawNegativeReleased:
      // Both releases share one call; the id tells which direction may be stopped.
      stopOnRelease(continuousYaw, eventId == kYawPositiveReleased, &yawSpeed);
      break;
    case kPitchPositiveReleased:
    case kPitchNegativeReleased:
      stopOnRelease(continuousPitch, eventId == kPitchPositiveReleased, &pitchSpeed);
      break;
    case kRollPositiveReleased:
    case kRollNegativeReleased:
      stopOnRelease(continuousRoll, eventId == kRollPositiveReleased, &rollSpeed);
      break;
    case kZoomIn:
      zoomSpeed = -zoomStep;
      break;
    case kZoomOut:
      zoomSpeed = zoomStep;
      break;
    case kZoomStop:
      zoomSpeed = 0.0f;
      break;
    case kClose:
      done = true;
      break;
    // Slider ids are kept in a table and not as cases, so ids found in neither are ignored.
    default:
      for (int32_t i = 0; i < kSliderCount; ++i)
        if (eventId == kSliderEvents[i]) sliderMoved(i);
      break;
  }
}

IoWinResult ObjectViewer::update() {
  MenuElement::update();
  // Fills one light's colour from three sliders in a row; a missing slider counts as 0. The fourth
  // value is their mean: 0.75, 0.75 and 0 give 0.5.
  const auto levels = [this](int32_t first, float color[4]) {
    for (int32_t i = 0; i < 3; ++i) color[i] = sliders[first + i] != nullptr ? sliders[first + i]->getPosition() : 0.0f;
    color[3] = (color[0] + color[1] + color[2]) / 3.0f;
  };
  float color[4];
  levels(0, color);
  ambient->setColor(color);
  levels(3, color);
  spotlight->setColor(color);
  float spotYaw = 0.0f;
  float spotPitch = 0.0f;
  spotlightAngles(spotlightQuadrant != nullptr ? spotlightQuadrant->getValue() : 0,
                  spotlightPosition != nullptr ? spotlightPosition->getValue() : 0, &spotYaw, &spotPitch);
  // yaw and pitch turn the light from where it stands, so without the reset the angles would add
  // up with each update.
  spotlight->resetOrientation();
  spotlight->yaw(spotYaw);
  spotlight->pitch(spotPitch);
  // Speeds are radians per update: at 0.05 a full turn takes about 126 updates. The totals are not
  // wrapped.
  yaw += yawSpeed;
  pitch += pitchSpeed;
  roll += rollSpeed;
  if (shown != nullptr) {
    // The model is turned anew from the totals, in the fixed order yaw, pitch, roll. Adding just
    // the last step to the old orientation would make the result depend on the order of the
    // player's turns.
    shown->resetOrientation();
    shown->yaw(yaw);
    shown->pitch(pitch);
    shown->roll(roll);
  }
  // Runs without a zoom too, which keeps the distance in range: with no model, 0 becomes 1.
  distance = zoomedDistance(distance, zoomSpeed, radius());
  return IWR_HANDLED;
}

void ObjectViewer::draw() {
  if (shown != nullptr) {
    // The zoom moves the model along z and leaves the camera where it is.
    setPosition(shown, Vector(0.0f, 0.0f, distance));
  }
  // The model is rendered first, so that the menu and then the statistics are drawn over it.
  camera->render(true);
  MenuElement::draw();
  const Entry* entry = getEntry(current);
  if (!showStatistics || entry == nullptr) return;
  LanguageSection* texts = LanguageManager::loadSection(kTextFile, kTextSection, 0, false, false);
  if (texts == nullptr) return;
  Font* font = LanguageManager::getFont("ansi08", 0, 200, 0);
  const int32_t charWidth = font->pixelWidth('M');
  const int32_t charHeight = font->getLineHeight();
  // Margins one "M" wide on the left keep the text off the window's edge; they are set before the
  // first newLine.
  font->setMargins(objectWindow.x0 + charWidth, objectWindow.x1);
  font->setPosition(objectWindow.x0 + charWidth, objectWindow.y0 + charHeight);
  for (int32_t text : entry->statTexts) {
    // A number outside the section takes up no line, while a valid number without a text leaves a
    // blank one.
    if (text < 0 || text >= texts->getCount()) continue;
    if (String* line = texts->getStr(text)) font->PutStr(*line);
    font->newLine();
  }
}
