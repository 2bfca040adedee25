// FlightPageStage: what the test pages that run a flight world of their own
// ("dogfight", "carrier") share. It lights the scene (an ambient and a sun in
// a list for the page's camera); it brings up the flight modules the page
// needs only when nobody has (the pilot table, the world with its trail pool
// and debris, the comms and, when asked, the field manager) and takes down
// in reverse order just what it brought up (the world's objects go before
// the field grid and the comms they use); and it holds the page's script:
// the FUNC chunk of FORM <form> in the game file, whose named functions a
// resolver of its own answers while the stage lives, every other name going
// to the resolver that was there before. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/ui/IoWin.h"

class CMasterCodeBlock;
class Camera;
struct IoWinEvent;
class Light;
class ObjectList;
class ScriptResolver;
class Vector;

class FlightPageStage {
 public:
  static constexpr int32_t kMaxFunctions = 4;

  // pageName names the page in its fatal reports.
  FlightPageStage(const char* pageName, bool withField);
  ~FlightPageStage();
  FlightPageStage(const FlightPageStage&) = delete;
  FlightPageStage& operator=(const FlightPageStage&) = delete;

  ObjectList* getLights() const { return lights; }

  // A fresh world (when the stage brought it up) in the camera's lists:
  // nothing of the last fight flies on into the next.
  void renewWorld(Camera* camera);
  // A fresh field grid in the camera's lists; false when the field manager
  // is not the stage's to renew.
  bool renewField(Camera* camera);

  // Reads the script of the game file and answers its functions from now
  // on; a missing form, chunk or function is a fatal report naming the
  // page. At most kMaxFunctions names, kept as given (string literals).
  void loadScript(const char* fileName, uint32_t form, std::initializer_list<const char*> functions);
  // The start of a loaded function, null before loadScript.
  uint32_t* functionStart(const char* name) const;

  // The page camera at eye, looking at target with the given up; nothing
  // when the two points coincide.
  static void aimCamera(Camera* camera, const Vector& eye, const Vector& target, const Vector& up);
  // The ships (kind 29) of world list 0 on the side.
  static int32_t shipsOnSide(int32_t side);

  // The pages' keys: Escape closes the page, Space asks for a new fight
  // (*restart set); every other event stops at the page.
  static IoWinResult pageKeys(IoWinEvent* event, bool* restart);
  // One step of a page's world: the material clock, then the world.
  static void stepWorld();
  // The pause between a fight's end and the next: *sinceEnd is negative
  // until ended is first seen, then counts frame time; true once it passes
  // seconds (the page then starts anew and sets *sinceEnd back below 0).
  static bool restartDue(float* sinceEnd, bool ended, float seconds);

 private:
  class Resolver;

  const char* pageName;
  ObjectList* lights = nullptr;
  Light* ambient = nullptr;
  Light* sun = nullptr;
  bool ownWorld = false;
  bool ownPilots = false;
  bool ownComms = false;
  bool ownField = false;
  CMasterCodeBlock* script = nullptr;
  Resolver* resolver = nullptr;
  ScriptResolver* previousResolver = nullptr;
};
