// CFieldManager: the asteroid fields of a flight. Rocks are kept as light
// records (FieldItem) in a fixed grid of 10 x 10 x 10 cells over
// -4000..4000 on each axis; a record becomes a real flight object (a
// managed FieldObject in world list 2 when it collides, else list 3) only
// when a ship, bullet or missile touches it inside the same cell, and goes
// back into the grid as a record once it has come to rest (FieldObject's
// release hook). For drawing, up to 100 pre-made field objects (the
// proxies) are lent each frame to the records the camera can see.
//
// Cells: on each axis 9 for 4000 and above, 0 below -4000, else the integer
// part of (c + 4000) x 9 / 8000; a coordinate that is not finite has no
// cell, so such a position is never searched, never gets a record and a
// rock that arrives there is lost. Promotion and occupancy search only the
// position's own cell; drawing visits the 27 cells around the camera.
//
// Kinds come from "fieldmgr" (FT_SPACE), untrusted:
//     FORM FLDM { GRID {int32, int32}
//                 FORM FOBJ { APPR {int32 mass, int32 hit points (a share
//                   of the maximum: 1 is whole), int32 unused, name + NUL,
//                   float scale, int32 collides, float share %} ... } }
// A missing file, a missing block, an APPR too short, a scale that is not
// finite and above 0, a share that is not finite and at least 0, a missing
// appearance and shares that do not reach 100 (so the draw could run past
// the last kind) are fatal reports "CFieldManager::install - ..."; nothing
// stays installed after one. A file without kinds is valid (no field).
//
// Hit points survive the round trip: a record keeps the object's share of
// its maximum, and a field object at 0 hit points or less never returns to
// the grid. The mission installs the manager when a flight starts (after
// Debris::install) and removes it when the flight ends; install fills
// FlightHooks' fieldUpdate and fieldReturn and FieldObject's release hook,
// remove clears them. The generator is the manager's own, seeded 1 once
// per program, so fields come out the same on every run.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Random.h"

class Appearance;
class Camera;
class FieldItem;
class FieldObject;
class Iff;
class Object;
class ObjectList;
class SpaceObject;
class Vector;

class CFieldManager {
 public:
  static constexpr const char* kFileName = "fieldmgr";
  static constexpr int32_t kCellsPerAxis = 10;
  static constexpr int32_t kCellCount = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;
  static constexpr float kExtent = 4000.0f;
  static constexpr int32_t kProxyCount = 100;
  // The draw: (random mod 1000) x 0.1, so 0.0 to 99.9.
  static constexpr int32_t kDrawRange = 1000;
  static constexpr float kDrawStep = 0.1f;

  struct Kind {
    uint8_t collides = 0;
    float mass = 0.0f;
    float hitPoints = 0.0f;
    float third = 0.0f;
    char* name = nullptr;  // heap string
    float scale = 1.0f;
    Appearance* appearance = nullptr;  // one reference
    float share = 0.0f;
    int32_t count = 0;  // records made of this kind
  };

  // Reads "fieldmgr" (required) and sets the field up.
  static void install();
  // The same from an open file at its top; false after a fatal report
  // that returned (nothing installed).
  static bool install(Iff& iff);
  static void remove();
  static bool isInstalled();

  // Promotes the records the list's objects touch in their own cells.
  static void update(ObjectList& list);
  static void render(Camera* camera);
  static ObjectList* getVisibleList();
  static bool createFieldItem(const Vector& position);
  static bool isOccupied(const Vector& position, float radius);
  static int32_t chooseFieldItemIndex();
  // The kind a draw of r (0.0 to 99.9) picks; -1 after a fatal report.
  static int32_t kindForDraw(float r);
  // Turns the object back into a record at its place (not the object
  // itself: its list destroys it).
  static void releaseObject(SpaceObject* object);
  // A managed field object leaving the world for a jump goes back to the
  // grid; true when it did.
  static bool returnObject(Object* object);
  static int32_t countCell(int32_t x, int32_t y, int32_t z);

  // The cell of one coordinate, -1 when it is not finite.
  static int32_t cellOf(float c);
  // The grid index of a position, -1 when a coordinate is not finite.
  static int32_t cellIndex(const Vector& position);
  static FieldItem* firstInCell(int32_t index);
  static int32_t getItemCount();
  static int32_t getKindCount();
  static const Kind* getKind(int32_t index);
  static RandomGenerator& generator();
};
