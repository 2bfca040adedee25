// HardpointList: the named mounting points of an appearance, read from the
// FORM HARD of its file: where gun barrels, engine pods, boosters, arms and
// missile rails are attached. Ship systems look them up by exact name when
// they are built and copy the transform (or its translation) they find.
//
// The list is shared: its count is the first field, and the appearances that
// hold it take and drop references through the hooks installHooks gives the
// engine (the appearance code lies below the flight code and never sees this
// class); the last reference deletes it.
//
// FORM HARD is untrusted: each of its blocks must be a chunk of a 48-byte
// transform followed by a NUL-terminated name inside the chunk; anything else
// is a fatal report "HardpointList::HardpointList - (DB) ..." naming the
// place in the file. Should the report return, the list keeps the hardpoints
// read before it. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Xform.h"

class Iff;

struct Hardpoint {
  Xform transform;  // its translation is the hardpoint's position
  char* name = nullptr;
};

class HardpointList {
 public:
  // Reads the blocks of the FORM HARD the Iff stands in; count 0.
  explicit HardpointList(Iff& iff);
  ~HardpointList();
  HardpointList(const HardpointList&) = delete;
  HardpointList& operator=(const HardpointList&) = delete;

  // The first hardpoint of exactly that name (case-sensitive); false when
  // none has it.
  bool find(const char* name, int32_t* index) const;
  // Three lines from each position along the rotation's columns, red, green
  // and blue; inside a 3D pass only (GL::failMode otherwise).
  void drawDebug() const;

  int32_t getCount() const { return count; }
  const Hardpoint& get(int32_t index) const { return hardpoints[index]; }

  // Lets appearances build, share and drop lists (Appearance's hardpoint
  // hooks); the game installs them at start-up.
  static void installHooks();

  int32_t referenceCount = 0;

 private:
  int32_t count = 0;
  Hardpoint* hardpoints = nullptr;
};
