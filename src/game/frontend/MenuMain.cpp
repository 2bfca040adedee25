/*
 * Runs the main menu across the window callbacks. processEvent moves the selection and turns a
 * chosen item into a flag, an opened screen or the end of the menu. update advances the clock and
 * the lines' states, then serveActions works off the flags, over several frames if an old series
 * controller must go first. draw computes each flying letter's place afresh from the clock,
 * renders the lines and starts the sounds. The flags and the clock live in the module state,
 * outside the window, and build resets part of it for each new menu.
 */
#include "game/frontend/MenuMain.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Object.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Quaternion.h"
#include "engine/graphics/Random.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/String.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/MenuInit.h"
#include "game/mission/CMcp.h"
#include "game/mission/WorkingFile.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Sound.h"
#include "platform/win95/SoundManager.h"

namespace {

constexpr int32_t kLightListCapacity = 5;
constexpr int32_t kTextListCapacity = 200;
constexpr int32_t kCameraLists = 10;
constexpr int32_t kLocationRoom = 200;

// The module state the menu shares with its next instance: the clocks go on
// across menus, the style too.
struct ModuleState {
  float restartElapsed = 0.0f;
  float menuClock = 0.0f;
  // What update returns. IWR_PASS means the menu is over its own scene; serveActions changes it
  // once a game is started, and update changes it back when the menu is on top again.
  int32_t answer = IWR_PASS;
  uint8_t newGame = 0;
  uint8_t continueGame = 0;
  uint8_t item2 = 0;
  uint8_t item3 = 0;
  // Tells whether continueFound holds a result, so that the file test runs once and not on each
  // frame that continueGame stays set.
  uint8_t continueTested = 0;
  uint8_t continueFound = 0;
};
constinit ModuleState module{};

// The default of MenuMain::playSound; without a sound manager the menu is simply silent.
void playEffect(int32_t sample) {
  if (SoundManager::installed()) Sound::play(sample, FT_SOUNDFX, 0, Sound::kFullVolume, 0.0f);
}

// The buffer must have room for kLocationRoom characters.
const char* where(const Iff& iff, char* text) { return iff.describeLocation(text, kLocationRoom); }

// Object::move moves by, along the object's own axes; the letters are put
// in places of their parent's frame.
void placeAt(Object* object, const Vector& place) {
  Xform& local = object->localTransform();
  // Elements 3, 7 and 11 hold the translation; the rotation is left alone, so a letter can be
  // turned first and placed afterwards. The world transform has to be refreshed after such a
  // direct write.
  local.m[3] = place.x;
  local.m[7] = place.y;
  local.m[11] = place.z;
  object->updateWorldTransform();
}

bool allFinite(std::initializer_list<float> values) {
  for (float value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

char upperCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The rotation's axes, for Object::lookAt.
void quaternionAxes(const Quaternion& q, Vector& xAxis, Vector& yAxis, Vector& zAxis) {
  // The quaternion must have unit length, or the axes come out scaled. Example: a quarter turn
  // about z has z = w = 0.7071, which gives the x axis (1 - 2 * 0.5, 2 * 0.5, 0) = (0, 1, 0).
  xAxis = Vector(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y));
  yAxis = Vector(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
  zAxis = Vector(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

}  // namespace

// ---------------------------------------------------------------------------
// One line

MenuMain3DText::~MenuMain3DText() {
  // The letters are the root's children and go with it.
  if (root != nullptr) {
    // The root leaves the list before it is deleted, because the list outlives the line and would
    // keep a dead pointer.
    if (list != nullptr) list->remove(root, false, false);
    delete root;
  }
  delete[] letters;
  delete[] spacing;
  // Balances the Material::find calls at the end of load; a line that failed earlier has null
  // here.
  if (selectedMaterial != nullptr) Material::release(selectedMaterial);
  if (normalMaterial != nullptr) Material::release(normalMaterial);
}

bool MenuMain3DText::meshName(int32_t character, char* out, int32_t room) {
  if (character < 0 || character > 255) {
    Fatal("MenuMain3DText::getMeshName: currently no support for >1-byte character sets.\n");
    return false;
  }
  // 'a' becomes 'A', code 65, and so "font3d\ovr1_41". The cast to uint8_t keeps a code above 127
  // from turning into a negative char and then into eight hex digits.
  std::snprintf(out, size_t(room), kMeshFormat, unsigned(uint8_t(upperCase(char(character)))));
  return true;
}

bool MenuMain3DText::load(Iff& iff, ObjectList* targetList) {
  char location[kLocationRoom];
  list = targetList;
  bool textRead = false;
  // Chunks may come in any order, except that SPAC needs TEXT before it. Unknown ones are skipped
  // with a message, so extra data does not stop the menu.
  while (!iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    const bool chunk = tag == kTextChunk || tag == kSpacingChunk || tag == kPlaceChunk;
    if (!chunk || !iff.enterChunk()) {
      DebugMessage("MenuMain3DText::load: Ignoring unexpected %s\n", where(iff, location));
      if (!iff.skip(1)) return false;
      continue;
    }
    if (tag == kTextChunk) {
      // The length is checked before the reads: eight fields of 4 bytes make 32. A longer chunk is
      // accepted and its rest ignored.
      if (iff.getChunkLength() < kTextChunkSize) {
        Fatal("MenuMain3DText::load: DB. CHUNK TEXT too short (%s)\n", where(iff, location));
        return false;
      }
      textNumber = iff.readInt32();
      reserved = iff.readFloat();
      zoomTimeMinimum = iff.readFloat();
      zoomTimeMaximum = iff.readFloat();
      distanceMinimum = iff.readFloat();
      distanceMaximum = iff.readFloat();
      spinMinimum = iff.readFloat();
      spinMaximum = iff.readFloat();
      // A NaN is no time either.
      if (!(zoomTimeMinimum >= 0.0f) || !(zoomTimeMaximum >= 0.0f)) {
        Fatal("MenuMain3DText::load: DB. zoom-in-time < 0. check menu data.");
        return false;
      }
      // Infinity passes the test for negative times above and is caught here, before it can reach
      // the letters' positions.
      if (!allFinite({zoomTimeMinimum, zoomTimeMaximum, distanceMinimum, distanceMaximum, spinMinimum, spinMaximum})) {
        Fatal("MenuMain3DText::load: DB. CHUNK TEXT holds a value that is no number (%s)\n", where(iff, location));
        return false;
      }
      // The file counts the times from the line's start, while the letters are compared with the
      // menu clock. With a start of 1, file times of 2 and 4 become 3 and 5. restart takes the
      // same amount off again.
      zoomTimeMinimum += startTime;
      zoomTimeMaximum += startTime;
      textRead = true;
    } else if (tag == kSpacingChunk) {
      if (!textRead) {
        Fatal("MenuMain3DText::load: DB. CHUNK for SPACing must follow CHUNK for TEXT data.\n");
        return false;
      }
      // A second SPAC chunk replaces the first.
      delete[] spacing;
      spacingCount = iff.getChunkElementCount(int32_t(sizeof(float)));
      // At least one zeroed element is allocated, so a null spacing later means that the chunk was
      // missing, not that it was empty.
      spacing = new float[size_t(spacingCount > 0 ? spacingCount : 1)]();
      if (spacingCount > 0) iff.readFloatArray(spacingCount, spacing);
      for (int32_t i = 0; i < spacingCount; ++i) {
        if (!std::isfinite(spacing[i])) {
          Fatal("MenuMain3DText::load: DB. CHUNK SPAC holds a value that is no number (%s)\n", where(iff, location));
          return false;
        }
      }
    } else {
      if (iff.getChunkLength() < kPlaceChunkSize) {
        Fatal("MenuMain3DText::load: DB. CHUNK XYZC too short (%s)\n", where(iff, location));
        return false;
      }
      x = iff.readFloat();
      y = iff.readFloat();
      z = iff.readFloat();
      scale = iff.readFloat();
      if (!allFinite({x, y, z, scale})) {
        Fatal("MenuMain3DText::load: DB. CHUNK XYZC holds a value that is no number (%s)\n", where(iff, location));
        return false;
      }
    }
    iff.exitChunk();
    // The reads above return no status that is looked at, so a report made inside one of them is
    // noticed here and ends the load.
    if (fatalText()[0] != 0) return false;
  }
  if (!textRead) {
    Fatal("MenuMain3DText::load: DB. no CHUNK TEXT (%s)\n", where(iff, location));
    return false;
  }

  LanguageSection* section = LanguageManager::loadSection(MenuMain::kTextFile, MenuMain::kTextSection, 0, false, true);
  if (section == nullptr) return false;
  if (textNumber < 0 || textNumber >= section->getCount()) {
    Fatal("MenuMain3DText::load: DB. text number %d is not in section %s\n", int(textNumber), MenuMain::kTextSection);
    return false;
  }
  String* text = section->getStr(textNumber);
  if (text == nullptr) return false;
  if (text->getCharacterSize() != 1) {
    Fatal("MenuMain3DText::createObject: no 3d letters for != 1-byte character set\n");
    return false;
  }
  const int32_t length = text->length();
  // createObject and draw index spacing by letter without a check, so each character needs an
  // advance: four characters need at least four. Surplus ones are ignored.
  if (spacing == nullptr || spacingCount < length) {
    Fatal("MenuMain3DText::createObject: DB. %d advances for %d characters.\n", int(spacing ? spacingCount : 0),
          int(length));
    return false;
  }
  selectedMaterial = Material::find(kSelectedMaterial);
  normalMaterial = Material::find(kNormalMaterial);
  return createObject(static_cast<const char*>(text->getBuffer()), length, targetList);
}

bool MenuMain3DText::createObject(const char* text, int32_t length, ObjectList* targetList) {
  // Counted as they are made: a report that returns leaves only made ones.
  letterCount = 0;
  // An empty text is a valid line: it has no root and draws nothing, but still counts as an item
  // and can be selected.
  if (length == 0) return true;
  if (targetList == nullptr) {
    Fatal("MenuMain3DText::createObject: no list to add object to.\n");
    return false;
  }
  root = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  letters = new MenuMain3DLetter[size_t(length)];
  float offset = 0.0f;
  for (int32_t i = 0; i < length; ++i) {
    MenuMain3DLetter& letter = letters[i];
    const auto character = uint8_t(text[i]);
    char name[32] = {};
    if (!meshName(character, name, int32_t(sizeof name))) return false;
    letter.object = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
    ++letterCount;
    // A space gets an object without a mesh name, so letters, text and advances keep the same
    // indexes.
    letter.instance = new (MM_HERE) AppearanceInstance(character == ' ' ? nullptr : name, scale);
    letter.object->setAppearance(letter.instance);
    // An advance moves the letters after it, not its own. With advances of 0.5 and 0.4 the first
    // three letters rest at x, x + 0.5 and x + 0.9. The home must be set before scatterLetter, as
    // some styles derive the direction from it.
    letter.home = Vector(x + offset, y, z);
    placeAt(letter.object, letter.home);
    root->addChild(letter.object, true);
    scatterLetter(letter, MenuMain::getScatterStyle());
    offset += spacing[i];
    // Tested only after addChild, so a letter whose mesh raised a report already belongs to the
    // root and is freed with it.
    if (fatalText()[0] != 0) return false;
  }
  // The root enters the list once all letters hang on it; after a failure it stays out, and the
  // destructor frees what was made.
  targetList->insert(root);
  return true;
}

// Draws a letter's random flight. zoomTime is the clock value at which it lands, distance and
// direction give its starting point relative to home, and spinRate its turning. The time limits
// are sorted first, so either order in the file works.
void MenuMain3DText::scatterLetter(MenuMain3DLetter& letter, int32_t style) const {
  const float low = std::fmin(zoomTimeMinimum, zoomTimeMaximum);
  const float high = std::fmax(zoomTimeMinimum, zoomTimeMaximum);
  letter.zoomTime = std::fmax(randomFloat(low, high), 0.0f);
  letter.spinAxis.randomUnit();
  letter.spinRate = randomFloat(spinMinimum, spinMaximum);
  letter.distance = randomFloat(distanceMinimum, distanceMaximum);
  Vector direction;
  switch (style) {
    case 0:
      direction = Vector(0.0f, 0.0f, -1.0f);
      letter.distance = -1.0f;
      break;
    case 2:
      // The home is used unnormalized, so the path grows with the distance from the origin: draw
      // computes home * (1 + along), and a home of (2, 1, 5) with along 3 starts at (8, 4, 20).
      direction = letter.home;
      break;
    case 3:
      direction = Vector(0.0f, 0.0f, 1.0f);
      break;
    case 4:
      direction = Vector(0.0f, 0.0f, -1.0f);
      break;
    case 5:
    case 6:
    case 7:
      direction = letter.home;
      // Style 5 stretches x, style 6 stretches y and style 7 both, which makes the letters come in
      // mostly from the sides, from above and below, or from the corners. Normalizing afterwards
      // leaves the path's length to distance alone.
      if (style != 6) direction.x *= 4.0f;
      if (style != 5) direction.y *= 4.0f;
      direction.normalize();
      break;
    case 1:
    // A style outside 0 to 7, which setScatterStyle lets through, also scatters in random
    // directions.
    default:
      direction.randomUnit();
      break;
  }
  letter.direction = direction;
}

void MenuMain3DText::scatter(int32_t style) {
  for (int32_t i = 0; i < letterCount && letters != nullptr; ++i) scatterLetter(letters[i], style);
}

// The limits must be corrected before scatter draws new times from them: 3 and 5 with a start of 1
// go back to 2 and 4. As the start is then 0, a further restart subtracts nothing. The caller has
// to put the menu clock back to 0 as well.
void MenuMain3DText::restart(int32_t style) {
  state = kWaiting;
  // The zoom times were counted from the old start.
  zoomTimeMinimum -= startTime;
  zoomTimeMaximum -= startTime;
  startTime = 0.0f;
  scatter(style);
}

// The two tests run in sequence, so one long frame can take a line from waiting straight to in
// place. Only restart leads out of kInPlace.
void MenuMain3DText::step(float clock) {
  if (state == kWaiting && clock > startTime) state = kFlyingIn;
  if (state == kFlyingIn && clock >= zoomTimeMaximum) state = kInPlace;
}

void MenuMain3DText::draw(bool selected, float clock, int32_t style) {
  if (root == nullptr) return;
  Material* material = selected ? selectedMaterial : normalMaterial;
  // The material is set in every state, so the highlight follows the selection while the letters
  // still fly. A waiting line gets nothing else and its letters stay where they were last put.
  for (int32_t i = 0; i < letterCount; ++i) letters[i].instance->replacementMaterial = material;
  if (state == kFlyingIn) {
    for (int32_t i = 0; i < letterCount; ++i) {
      MenuMain3DLetter& letter = letters[i];
      // The time left until landing. It is held at 0, so a letter that lands early rests at home
      // while the others are still flying.
      const float t = std::fmax(letter.zoomTime - clock, 0.0f);
      Vector place = letter.home;
      if (style == 0) {
        place = Vector(0.0f, 0.0f, -1.0f);
      } else if (letter.zoomTime > 0.0f) {
        const float along = letter.distance / letter.zoomTime * t;
        place = Vector(letter.home.x + letter.direction.x * along, letter.home.y + letter.direction.y * along,
                       letter.home.z + letter.direction.z * along);
      }
      Quaternion spin;
      // The angle runs down with the time left and reaches 0 on landing, so the letter arrives
      // unturned whatever its axis and rate.
      Quaternion(letter.spinAxis, letter.spinRate * t).multiply(Quaternion::identity, &spin);
      Vector xAxis;
      Vector yAxis;
      Vector zAxis;
      quaternionAxes(spin, xAxis, yAxis, zAxis);
      letter.object->lookAt(&xAxis, &yAxis, &zAxis);
      placeAt(letter.object, place);
    }
  } else if (state == kInPlace) {
    float offset = 0.0f;
    for (int32_t i = 0; i < letterCount; ++i) {
      MenuMain3DLetter& letter = letters[i];
      letter.object->resetOrientation();
      // The last flying frame comes before the landing time, so the exact home is set here. It is
      // set again on each draw because style 0 can be chosen without a restart and must hide
      // resting letters too.
      placeAt(letter.object, style == 0 ? Vector(0.0f, 0.0f, -1.0f) : Vector(x + offset, y, z));
      offset += spacing[i];
    }
  }
}

// ---------------------------------------------------------------------------
// The menu

MenuMain* MenuMain::onlyMenuMainAllowed = nullptr;
int32_t MenuMain::scatterStyle = 1;
// The hooks are plain static pointers that outlive the menu. The two openers may be null, but
// playSound and savedGameExists are called without a test and must stay set.
MenuMain::SoundPlayer MenuMain::playSound = &playEffect;
MenuMain::ScreenOpener MenuMain::openOptions = nullptr;
MenuMain::ScreenOpener MenuMain::openCredits = nullptr;
MenuMain::SavedGameTest MenuMain::savedGameExists = &WorkingFile::exists;

// Leaves the hooks and an existing menu's own fields untouched.
void MenuMain::resetModule() {
  module = ModuleState{};
  scatterStyle = 1;
}

MenuMain::MenuMain() : IoWin(kWindowName) {
  build();
  Iff iff(FileName(FT_MENU, kFileName).get(), 0);
  load(iff);
  // Pushed last: MenuInit makes the menu during the update walk, where a push runs the window's
  // first update at once, and that needs the loaded lines.
  IoWinManager::push(this);
}

MenuMain::MenuMain(Iff& iff) : IoWin(kWindowName) {
  build();
  load(iff);
}

void MenuMain::build() {
  if (onlyMenuMainAllowed != nullptr) Fatal("MenuMain::MenuMain: onlyMenuMainAllowed != NULL.\n");
  onlyMenuMainAllowed = this;
  // Only the values tied to one menu are reset; menuClock and the request flags are left as they
  // are.
  module.restartElapsed = 0.0f;
  module.answer = IWR_PASS;
  module.continueTested = 0;
  lightList = new (MM_HERE) ObjectList(kLightListCapacity, 0, true, true, "menumain lights");
  textList = new (MM_HERE) ObjectList(kTextListCapacity, 0, true, true, "menumain text");
  // The lights start black; draw gives them their colours before it renders.
  const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  ambient = new (MM_HERE) Light(Light::kAmbient, none, 0.0f);
  directional = new (MM_HERE) Light(Light::kDirectional, none, 0.0f);
  lightList->insert(ambient);
  lightList->insert(directional);
  camera = new (MM_HERE) Camera(kCameraLists);
  camera->addObjectList(textList);
  camera->addObjectList(lightList);
  camera->activate();
}

MenuMain::~MenuMain() {
  // Cleared only if this menu is the registered one, so a menu made later keeps its place.
  if (onlyMenuMainAllowed == this) onlyMenuMainAllowed = nullptr;
  delete menuSound;
  // The order matters: the camera goes before the lists it was given, the lines before textList,
  // from which their destructors remove the roots, and the lights leave lightList before they are
  // deleted.
  delete camera;
  for (MenuMain3DText*& line : items) {
    delete line;
    line = nullptr;
  }
  if (lightList != nullptr) {
    lightList->remove(ambient, false, false);
    lightList->remove(directional, false, false);
  }
  delete ambient;
  delete directional;
  delete lightList;
  delete textList;
  delete background;
}

void MenuMain::load(Iff& iff) {
  char location[kLocationRoom];
  if (!iff.enterForm() || iff.getFormType() != kMenuForm) {
    Fatal("MenuMain::load: cannot find FORM MENU (%s)\n", where(iff, location));
    return;
  }
  if (iff.getCurrentTag() != kInfoChunk || !iff.enterChunk()) {
    Fatal("MenuMain::load: In FORM MENU, cannot find required CHUNK INFO\n");
    return;
  }
  // The value is read and dropped; the chunk only has to be there.
  if (iff.getChunkLength() >= 4) iff.readInt32();
  iff.exitChunk();
  while (!iff.atEndOfForm() && fatalText()[0] == 0) {
    const uint32_t tag = iff.getCurrentTag();
    if (tag == kLineForm && iff.enterForm()) {
      if (itemCount >= kMaxItems) {
        Fatal("MenuMain::load: more than %d lines of text (%s)\n", int(kMaxItems), where(iff, location));
        return;
      }
      items[itemCount] = new MenuMain3DText;
      // The count goes up before the result is known, so a line that failed is still in items and
      // the destructor frees it.
      const bool good = items[itemCount++]->load(iff, textList);
      if (!good) return;
      iff.exitForm();
    } else if (tag == kBitmapForm && iff.enterForm()) {
      while (!iff.atEndOfForm()) {
        if (iff.getCurrentTag() == kNameChunk && iff.enterChunk()) {
          char name[64];
          if (iff.readString(name, int32_t(sizeof name)) == nullptr) return;
          iff.exitChunk();
          // A later NAME replaces the earlier picture. The pointer is cleared between delete and
          // new, so it does not point to freed memory while the new bitmap is made.
          delete background;
          background = nullptr;
          background = new (MM_HERE) Bitmap(FileName(FT_MENU, name).get(), nullptr);
          if (fatalText()[0] != 0) return;
        } else {
          DebugMessage("MenuMain::load(BITM): Ignoring unexpected %s\n", where(iff, location));
          if (!iff.skip(1)) return;
        }
      }
      iff.exitForm();
    } else if (tag == kSampleChunk && iff.enterChunk()) {
      // A chunk too short for a number means no sound, the same as a negative value: both end as
      // -1.
      const int32_t sample = iff.getChunkLength() >= 4 ? iff.readInt32() : -1;
      iff.exitChunk();
      if (sample > kMaxSample) {
        Fatal("MenuMain::load: (DB) sample id out of range\n");
        return;
      }
      sampleNumber = sample < 0 ? -1 : sample;
    } else {
      DebugMessage("MenuMain::load: Ignoring unexpected %s\n", where(iff, location));
      if (!iff.skip(1)) return;
    }
  }
  if (sampleNumber >= 0 && SoundManager::installed())
    menuSound = new Sound(sampleNumber, FT_SOUNDFX, false);
  if (selected >= itemCount) selected = 0;
}

float MenuMain::getMenuClock() const { return module.menuClock; }
bool MenuMain::isContinueTested() const { return module.continueTested != 0; }

// The clock must go back to 0 together with the lines, whose start is then 0 too. The two flags
// make the next draws start the menu sound again and play the restart sound.
void MenuMain::restartText() {
  restartFlag = 1;
  soundStarted = 0;
  module.menuClock = 0.0f;
  for (int32_t i = 0; i < itemCount; ++i) items[i]->restart(scatterStyle);
}

void MenuMain::stepSelection(int32_t delta) {
  if (itemCount <= 0) return;
  playSound(kSelectSound);
  // The remainder is taken twice because in C++ it is negative for a negative operand: from 0 up
  // in a menu of 7, -1 % 7 is -1, plus 7 is 6. Down from 6 gives 7 % 7 = 0.
  selected = ((selected + delta) % itemCount + itemCount) % itemCount;
}

// Games are not started here: the flag is left for serveActions, which runs in update. IWR_PASS
// means that the menu stays; actOnSelection turns it into IWR_HANDLED.
IoWinResult MenuMain::eventHack() {
  if (itemCount <= 0) return IWR_PASS;
  switch (selected) {
    case kNewGame:
      module.newGame = 1;
      break;
    case kContinue:
      module.continueGame = 1;
      break;
    case kItem2:
      module.item2 = 1;
      break;
    case kItem3:
      module.item3 = 1;
      break;
    case kOptions:
      if (openOptions != nullptr) openOptions();
      else DebugMessage("MenuMain::eventHack - the option screens are not part of the program yet\n");
      break;
    case kCredits:
      if (openCredits != nullptr) openCredits();
      else DebugMessage("MenuMain::eventHack - the credits are not part of the program yet\n");
      break;
    case kQuit:
      CSpaceflight::stopFlight();
      CMcp::endSeries();
      playSound(kActionSound);
      return IWR_DELETE_PASS;
    // A file may hold up to 32 lines, but only indexes 0 to 6 have an action; choosing a later
    // line is fatal.
    default:
      Fatal("MenuMain::eventHack: illegal selectedText.\n");
      return IWR_HANDLED;
  }
  playSound(kActionSound);
  return IWR_PASS;
}

// The menu's Enter and buttons go no further: the scene's controller below,
// which has no series program, would take an Enter as its end.
IoWinResult MenuMain::actOnSelection() {
  const IoWinResult answer = eventHack();
  return answer == IWR_PASS ? IWR_HANDLED : answer;
}

IoWinResult MenuMain::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  // Under a game it started, or under a screen it opened, the menu takes
  // nothing: an Enter the rooms pass on must not start a new game.
  if (IoWinManager::stackTop() != this) return IWR_PASS;
  switch (event->type) {
    case IWE_BUTTON_UP:
    case IWE_JOYSTICK_BUTTON_UP:
      return actOnSelection();
    case IWE_MOUSE_MOVED: {
      if (itemCount <= 0) return IWR_HANDLED;
      const int32_t height = GL::getScreenHeight();
      // Splits the screen's height into equal bands, one per line: with 7 lines, a height of 480
      // and y 200 this is 1400 / 480 = 2. The 64-bit product cannot overflow, and the bounds below
      // catch a y outside the screen, such as 480, which gives 7.
      int32_t index = height > 0 ? int32_t(int64_t(itemCount) * event->mouseY / height) : 0;
      if (index < 0) index = 0;
      if (index >= itemCount) index = itemCount - 1;
      if (index != selected) playSound(kSelectSound);
      selected = index;
      return IWR_HANDLED;
    }
    case IWE_JOYSTICK_AXIS:
      // Values from -0.2 to 0.2 are a dead zone. Each axis event beyond it moves one line.
      if (event->code == kJoystickY && event->value > kJoystickThreshold) {
        stepSelection(1);
        return IWR_HANDLED;
      }
      if (event->code == kJoystickY && event->value < -kJoystickThreshold) {
        stepSelection(-1);
        return IWR_HANDLED;
      }
      return IWR_PASS;
    case IWE_KEY_UP:
      switch (event->code) {
        case kKeyEnter:
          return actOnSelection();
        case kKeyDown:
          stepSelection(1);
          return IWR_HANDLED;
        case kKeyUp:
          stepSelection(-1);
          return IWR_HANDLED;
        case kKeyR:
          restartText();
          return IWR_HANDLED;
        case kKeyZero:
          // No restart here: draw reads the style on each frame, so letters and background vanish
          // at once.
          scatterStyle = 0;
          return IWR_PASS;
        default:
          if (event->code >= kKeyOne && event->code <= kKeySeven) {
            // Codes 2 to 8 become styles 1 to 7, for example code 5 style 4. The style is stored
            // first because restartText scatters by it.
            scatterStyle = event->code - kKeyOne + 1;
            restartText();
            return IWR_PASS;
          }
          // The scene's flight below takes no keys (Escape would open its
          // in-flight menu).
          return IWR_HANDLED;
      }
    // Keys act on release; the press and the character are swallowed so that no window below sees
    // them.
    case IWE_KEY_DOWN:
    case IWE_CHARACTER:
      return IWR_HANDLED;
    default:
      return IWR_PASS;
  }
}

// The scene's flight screen pushes itself once the scene starts, above the
// menu: the menu goes back on top of it (and only of it: what the menu
// opens stays above).
void MenuMain::bringAboveScene() {
  IoWin* flight = CSpaceflight::getInstance();
  // After a game is started the flight screen belongs to that game and must stay above the menu.
  if (flight == nullptr || module.answer != IWR_PASS) return;
  // The walk goes from the top down to the menu, so it finds the flight only if that lies above.
  // If another window is on top of the flight, nothing is moved.
  for (IoWin* window = IoWinManager::stackTop(); window != nullptr && window != this; window = window->getNext()) {
    if (window == flight) {
      if (IoWinManager::stackTop() != flight) return;
      IoWinManager::unlink(this);
      IoWinManager::push(this);
      return;
    }
  }
}

// Before the events, outside the update walk, where a push would run the
// pushed window's update at once.
IoWinResult MenuMain::preUpdate() {
  bringAboveScene();
  return IWR_PASS;
}

// Starts a requested game in stages. While a series controller exists it is told to end and the
// flags stay set, so later frames come back here until it is gone; only then is the new one made.
// If both flags are set, continue wins.
IoWinResult MenuMain::serveActions() {
  if (module.newGame || module.continueGame) {
    const bool continuing = module.continueGame != 0;
    // The game tested is the game loaded: the automatic save.
    char fileName[32];
    std::snprintf(fileName, sizeof fileName, "%s.wsg", CMcp::kAutosave);
    if (continuing && !module.continueTested) {
      // The result is kept over the frames spent waiting for the old controller, and until the
      // menu is rebuilt or comes back from a game.
      module.continueTested = 1;
      module.continueFound = savedGameExists(fileName) ? 1 : 0;
    }
    if (continuing && !module.continueFound) {
      char text[80];
      std::snprintf(text, sizeof text, "cannot continue. no saved game '%s'", fileName);
      if (CPlaqueManager::installed()) CPlaqueManager::addMessage(kContinueSpeaker, String(text), kContinueMessageSeconds);
      // The request is dropped, or the message would be added again on every frame.
      module.continueGame = 0;
      return IWR_PASS;
    }
    if (CMcp::exists()) {
      // The scene's controller goes first; the game starts once it is gone.
      CSpaceflight::stopFlight();
      CMcp::endSeries();
      return IWR_PASS;
    }
    // From now on update returns IWR_HANDLED, which also marks that a game was started. The flags
    // are cleared so that it is started only once.
    module.answer = IWR_HANDLED;
    module.newGame = 0;
    module.continueGame = 0;
    // A window pushed during the update walk runs its first update at once:
    // the load is asked for before, so the series program does not start.
    auto* controller = new (MM_HERE) CMcp(kNewGameSeries, false);
    if (continuing) CMcp::loadGame(CMcp::kAutosave);
    IoWinManager::push(controller);
  }
  return IoWinResult(module.answer);
}

IoWinResult MenuMain::update() {
  // On top again after the game it started (its series controller gone):
  // the scene comes back under the menu, and the letters fly in again.
  if (module.answer != IWR_PASS && !CMcp::exists() && IoWinManager::stackTop() == this) {
    // The menu is taken out and pushed again after startScene, so that it ends above the scene.
    // The new controller exists before that push, so an update run by it does not enter this
    // branch a second time.
    IoWinManager::unlink(this);
    MenuInit::startScene();
    IoWinManager::push(this);
    module.answer = IWR_PASS;
    module.continueTested = 0;
    restartText();
    return IWR_HANDLED;
  }
  const float frameTime = Clock::frameTime();
  module.restartElapsed += frameTime;
  if (module.restartElapsed >= kRestartSeconds) {
    module.restartElapsed = 0.0f;
    restartFlag = 1;
  }
  module.menuClock += frameTime;
  if (module.menuClock >= kClockWrap) module.menuClock -= kClockWrap;
  // The lines step on the clock just advanced, and the next draw uses the same value, so state and
  // position agree.
  for (int32_t i = 0; i < itemCount; ++i) items[i]->step(module.menuClock);
  return serveActions();
}

void MenuMain::draw() {
  IoWin::draw();
  // Started on the first draw, not on loading, and once more after each restartText.
  if (!soundStarted) {
    soundStarted = 1;
    if (menuSound != nullptr) menuSound->start();
  }
  if (enabled && GL::current() != nullptr) {
    const float ambientColor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float directionalColor[4] = {0.9f, 0.5f, 0.3f, 0.5666667f};
    ambient->setColor(ambientColor);
    directional->setColor(directionalColor);
    const Vector forward(0.0f, 0.0f, 1.0f);
    Vector up;
    // A directional light needs only its forward axis; any perpendicular serves as up.
    Vector::perpendicular(up, forward);
    directional->lookAt(nullptr, &up, &forward);
    // The letters must be placed and coloured before the camera renders the list that holds them.
    for (int32_t i = 0; i < itemCount; ++i) items[i]->draw(i == selected, module.menuClock, scatterStyle);
    camera->fitViewportToScreen();
    camera->render(true);
  }
  if (background != nullptr && scatterStyle != 0) {
    // The flag is served only where the background is drawn, so under style 0 the restart sound
    // waits until the picture is back. The 60 seconds then count from the sound.
    if (restartFlag) {
      playSound(kRestartSound);
      restartFlag = 0;
      module.restartElapsed = 0.0f;
    }
    const int32_t width = background->getFrameCount() > 0 ? background->getFrame(0).width : 0;
    // Centred across and flush with the top: a width of 640 on an 800 screen starts at 80, while a
    // picture wider than the screen starts at a negative x and loses both edges equally.
    background->draw((GL::getScreenWidth() - width) / 2, 0, 0);
  }
}
