// Debris: what a destroyed flight object leaves behind. The data file
// "debris" (FT_SPACE) lists, per object type code (0 to 41) and model key,
// a set of pieces: appearance, scale, mass, kick speed and the explosion
// each piece starts. spawn scatters the pieces of a dying object as timed
// field objects in world list 3 (they vanish after 5 to 24 s), each turning
// at its own random rate, kicked in a random direction and exploding.
//
// The model key of an object: for a ship its ship type (the second number of
// its TYPE chunk), for any other object its first TYPE number (typeCode).
// Sets are kept newest first, so of two DOBJ chunks for the same type and
// key the later one in the file wins. A piece's appearance is loaded on the
// first spawn that uses it and shared afterwards.
//
// install is called when a flight starts (after ExplodingObject::install):
// it makes the field-object pool and fills FlightHooks::services().
// createDebris; uninstall clears the hook and frees the sets (and the pool,
// once no field object is left).
//
// "debris" is untrusted: an object type outside 0..41, a piece count that
// its chunk cannot hold, a scale, mass or kick that is not finite (or a
// scale not above 0, a mass or kick below 0), an appearance file that does
// not exist and an explosion type that is not loaded are fatal reports
// "Debris::install: (DB) ..." at install, never in flight. Spawning stops
// quietly when list 3 or the field-object pool is full.
// Main thread only.
#pragma once

#include <cstdint>

class Appearance;
class Iff;
class SpaceObject;

// The pieces of one debris set.
class DebrisList {
 public:
  struct Piece {
    char* name = nullptr;  // heap string
    float scale = 1.0f;
    float mass = 0.0f;
    float kick = 0.0f;
    int32_t explosion = 0;
    Appearance* appearance = nullptr;  // one reference, from the first use
  };

  explicit DebrisList(int32_t capacity);
  ~DebrisList();
  DebrisList(const DebrisList&) = delete;
  DebrisList& operator=(const DebrisList&) = delete;
  // Frees the names and releases the appearances; the count drops to 0.
  void clear();

  Piece* pieces = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
};

class Debris {
 public:
  static constexpr const char* kFileName = "debris";
  // One slot per object type code.
  static constexpr int32_t kSlotCount = 42;
  static constexpr int32_t kEffectList = 3;
  // A piece's bytes at least: an empty name's NUL, three floats, an int32.
  static constexpr int32_t kMinPieceBytes = 17;
  // Spin rates are up to 180 degrees / 32 per step.
  static constexpr int32_t kMaxSpinDegrees = 180;
  static constexpr float kSpinDivisor = 32.0f;

  // Reads "debris" into the slots (a second call reads it again).
  static void install();
  // Reads FORM LIST at the Iff's position; false after a fatal report that
  // returned (nothing is installed then).
  static bool install(Iff& iff);
  static void uninstall();
  static bool isInstalled();

  // Scatters the debris of the object (nothing without a matching set).
  static void spawn(SpaceObject* object);
  static int32_t modelKey(SpaceObject* object);
  // The set for the type code and key, or null.
  static DebrisList* find(int32_t objectType, int32_t key);
};
