// CStarCamera: the base of every flight view. Before the world it draws the
// space background: a fixed field of 250 stars (2 x 2 pixels each, or the
// first 125 as single pixels on a reduced camera), up to ten distant sky
// elements (textured squares the sector data places, each optionally
// carrying an object at its centre) and the sky list, which holds the
// textured background object (the picture of the game option
// "texturedSpaceBackground") with a white light of its own. Each camera has
// its own Target (no owner, so next and previous walk world list 0 in
// order) and a title, a string number of the language section
// "Spaceflight" shown for 3 s when the view is switched on.
//
// Module state, built by install when a flight starts and freed by remove
// when it ends: the stars, their colours, the sky elements, the sky list
// and the background material. Two switch counters outlive remove: the
// star field is drawn only while its counter is above 0 (every install
// adds 1), titles and target names only while the camera-name counter is
// above 0 (install adds 1, or takes 1 away when "hideCameraNames" is set;
// the menu-scene mission takes 1 away while it exists).
//
// Rules callers rely on:
// - Cameras made while the module is installed show the sky list; remove
//   takes it out of every camera still alive, so the order of remove and
//   the views' destruction does not matter.
// - A sky element past the tenth, or a material number whose sky material
//   number (the number + 1000) does not fit, is refused with a warning.
// - A missing language section at install is fatal.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Vector.h"
#include "platform/win95/Clock.h"

class LanguageSection;
class Light;
class Material;
class ObjectList;
class SpaceObject;
class String;
class Target;

class CStarCamera : public Camera {
 public:
  static constexpr int32_t kStarCount = 250;
  static constexpr int32_t kReducedStarCount = 125;
  static constexpr float kStarDistance = 1000.0f;
  static constexpr int32_t kStarColorCount = 8;
  static constexpr int32_t kMaxSkyElements = 10;
  // Sky elements are squares of this half side at their direction's length.
  static constexpr float kSkyHalfSide = 50.0f;
  static constexpr int32_t kSkyMaterialOffset = 1000;
  static constexpr int32_t kSkyListCapacity = 2;
  static constexpr int32_t kSkyListSortKey = -10;
  static constexpr float kBackgroundScale = 10.0f;
  // 45 degrees of yaw.
  static constexpr float kBackgroundYaw = 0.7853982f;
  static constexpr float kTitleSeconds = 3.0f;
  // Every flight view has room for this many object lists.
  static constexpr int32_t kViewListCapacity = 10;
  static constexpr const char* kTitleFont = "eurose20";
  static constexpr const char* kSpaceflightFile = "spacefli";
  static constexpr const char* kSpaceflightSection = "Spaceflight";
  static constexpr const char* kTargetIdFile = "targetid";
  static constexpr const char* kTargetIdSection = "TargetIds";

  // The sky list is attached when the module is installed.
  explicit CStarCamera(int32_t listCapacity);
  ~CStarCamera() override;

  // Shows the title for 3 s, then Object::activate.
  void activate() override;
  // The background object to the camera, makeCurrent when asked, the star
  // field and the sky elements (while the star switch is on), then the
  // world through Camera::render, whose answer it answers.
  bool render(bool flag) override;
  void setViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  // The camera's Target (no sub-target); an object that is not a space
  // object clears it.
  virtual void setTarget(Object* object);

  // While the camera-name switch is on and the title is shown: counts the
  // frame time against the 3 s and draws the title centred at y = screen
  // height / 16 in white "eurose20".
  void drawMessage();

  void setTitle(int32_t stringNumber) { title = stringNumber; }
  int32_t getTitle() const { return title; }
  void setReducedStars(bool reduced) { reducedStars = reduced; }
  bool getReducedStars() const { return reducedStars; }
  Target& getOwnTarget() { return *target; }
  // The own target's object, or null.
  SpaceObject* getTargetObject();

  static void install();
  static void remove();
  static bool isInstalled();
  // Appends a sky element (the second word is not used); false when it was
  // refused.
  static bool addSkyObject(int32_t materialNumber, int32_t unused, const Vector& direction);
  // The object placed at the centre of the last added element.
  static void setSkyObject(Object* object);
  static void setBackground(int32_t materialNumber);

  static int32_t getStarSwitch() { return starSwitch; }
  static void setStarSwitch(int32_t value) { starSwitch = value; }
  static int32_t getCameraNameSwitch() { return cameraNameSwitch; }
  static void setCameraNameSwitch(int32_t value) { cameraNameSwitch = value; }
  // The title message shared by the views.
  static bool isTitleShown();
  static const Timer& getTitleTimer();

  // Tests and tools.
  static int32_t getSkyElementCount();
  static Material* getSkyMaterial(int32_t index);
  static const Vector* getSkyCorners(int32_t index);
  static Object* getSkyElementObject(int32_t index);
  static const Vector& getStar(int32_t index);
  static uint16_t getStarColor(int32_t index);
  static ObjectList* getSkyList();
  static Object* getBackgroundObject();
  static Material* getBackgroundMaterial();

 protected:
  // Draws a text centred on the screen at the row in white "eurose20".
  static void drawCentred(const String& text, int32_t y);
  // While the camera-name switch is on: the object's primary display text
  // centred at y = screen height / 8.
  static void drawTargetName(const SpaceObject* object);

 private:
  void drawStars();
  void drawSkyElements();

  int32_t title = 0;
  Target* target;
  bool reducedStars = false;
  // The live cameras, so that remove can take the sky list out of them.
  CStarCamera* nextCamera = nullptr;

  static int32_t starSwitch;
  static int32_t cameraNameSwitch;
};

// The radius a camera frames an object by: its extent sphere's, or 1 unit
// for an object without one (so that no camera sits inside what it shows).
float viewRadius(const Object* object);
// The object's world position.
Vector worldPosition(const Object* object);
