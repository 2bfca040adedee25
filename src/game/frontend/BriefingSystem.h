// BriefingSystem: the briefing screen. An animated map on which scripted
// actors (CBriefingObject) fly, show their names and markers, start
// voice-overs with subtitles and bitmap animations, seen through one camera
// over a wire grid. The mission creates the screen, adds the actors its
// loader made, pushes it and polls isDone each frame; then it deletes it.
//
// There is one briefing at a time: the working state is module state, made
// by setUp (the constructor) and freed by tearDown (the destructor); the
// actors reach it through the static functions below. The screen's own
// part is the menu "briefing" (events 1 and 4 restart, 9999 ends).
//
// Rules callers live by:
// - The briefing owns the actors added to it and deletes them at teardown.
// - The briefing file "briefing" (FORM BREF) is untrusted: indices outside
//   the bitmap (0 to 4) and shape (0 to 65) tables are fatal reports
//   ("BriefingSystem::load - ..."), as are animations of empty or
//   out-of-range bitmap slots.
// - Steps are 1/32 s of briefing time; the first update fits the scene into
//   +-500 units (fewer than two actors, or all at one spot, are centred and
//   not scaled).
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Vector.h"
#include "engine/ui/MenuElement.h"

class AppearanceInstance;
class Camera;
class CBriefingObject;
class Iff;
class ObjectList;

class BriefingSystem : public MenuElement {
 public:
  static constexpr float kStep = 0.03125f;
  static constexpr int32_t kActorCapacity = 100;
  static constexpr int32_t kCameraLists = 10;
  static constexpr int32_t kBitmapSlots = 5;
  static constexpr int32_t kShapeSlots = 66;
  static constexpr float kSceneRadius = 500.0f;
  static constexpr float kStartDistance = -200.0f;
  static constexpr float kMapPitch = 1.1780972f;
  static constexpr float kSwoopTurnLimit = 0.024543693f;
  static constexpr float kPanFollow = 0.25f;
  static constexpr float kSwoopFollow = 0.125f;
  static constexpr int32_t kGridDivisions = 20;
  static constexpr int32_t kLoopSample = 60;
  static constexpr int32_t kLoopFileType = 10;
  static constexpr int32_t kSpeechSeriesBase = 400;
  static constexpr int32_t kSpeechSeriesScale = 10000;
  static constexpr int32_t kDetailLevel = 2;
  static constexpr int32_t kCursorMode = 3;
  // Menu events.
  static constexpr int32_t kEventRestart = 1;
  static constexpr int32_t kEventRestartToo = 4;
  static constexpr int32_t kEventExit = 9999;
  // Scan codes.
  static constexpr int32_t kEscapeKey = 1;
  static constexpr int32_t kRestartKey = 19;
  // The camera's viewport and the map's clip rectangle.
  static constexpr int32_t kViewX0 = 0;
  static constexpr int32_t kViewY0 = 80;
  static constexpr int32_t kViewX1 = 639;
  static constexpr int32_t kViewY1 = 399;

  BriefingSystem();
  ~BriefingSystem() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  // The module (one briefing at a time).
  // Makes the state and reads the briefing file "briefing".
  static void setUp();
  // The same with the briefing file given (tests).
  static void setUp(Iff& briefingFile);
  static void tearDown();
  // Reads FORM BREF from an opened file into the bitmap and shape slots.
  static void load(Iff& iff);
  static bool isInitialised();
  static bool isDone();
  static void setDone(bool value);
  // One frame of the briefing without the widgets: the scene fit on the
  // first, then the steps the frame time makes.
  static void runFrame(float frameTime);
  static void step();
  static void fitScene();
  static void restart();
  static void handleKey(int32_t scanCode);

  // What the actors call.
  static void addObject(CBriefingObject* object);
  static CBriefingObject* findObject(uint32_t nameCrc);
  static void showObject(CBriefingObject* object);
  static void hideObject(CBriefingObject* object);
  static void dropObject(CBriefingObject* object);
  static void setPanPoint(const Vector& point);
  // Seconds of 0 or less set the distance at once.
  static void setZoom(float target, float seconds);
  // Null for a slot without a name; a kind outside the table is fatal.
  static AppearanceInstance* makeShape(int32_t index);
  static void voiceOver(int32_t series, int32_t number, int32_t seconds);
  // Refused with a warning at 0 frames per second or less.
  static void playBitmapAnimation(int32_t index, int32_t xPercent, int32_t yPercent, int32_t framesPerSecond,
                                  int32_t centred);
  static void setCameraMode(int32_t mode);
  static void setCameraSwoop(bool swoop);

  // The speech sample of a voice-over.
  static constexpr int32_t speechSample(int32_t series, int32_t number) {
    return int32_t(uint32_t(series + kSpeechSeriesBase) * uint32_t(kSpeechSeriesScale) + uint32_t(number));
  }

  // Reading the state (tests, the drawing).
  static ObjectList* actors();
  static ObjectList* cameraList();
  static Camera* camera();
  static const char* bitmapName(int32_t index);
  static const char* shapeName(int32_t index);
  static float shapeScale(int32_t index);
  static int32_t animationCount();
  static int32_t animationFrame(int32_t index);
  static int32_t getCameraMode();
  static bool getSwoop();
  static float getDistance();
  static const Vector& getPanPoint();
  static bool isZooming();
  static bool isFitted();
  static bool subtitleShowing();
  static int32_t subtitleSeries();
  static int32_t subtitleNumber();
  static int32_t lastSpeechSample();
  static float accumulator();

 private:
  uint8_t exitRequested = 0;
  int32_t savedDetailLevel = 0;
};
