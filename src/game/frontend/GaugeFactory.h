// GaugeFactory: the table that turns each block of a cockpit file into a
// gauge, keyed on the block's tag (a FORM's form type).
//
// An "own" gauge (readsOwnForm) is given the Iff positioned at its FORM, not
// entered: create enters it, reads its chunks (VIEW first, then QUAD and the
// rest) and leaves it, so the Iff stands past the FORM afterwards. A
// "common" gauge's create only constructs it: the cockpit then reads its
// FORM (loadgauge), prepares its element list and loads its bitmap.
//
// alwaysUpdated: the gauge joins the cockpit's always-updated list (updated
// while the gauges are hidden or the view is not current); hud: it joins
// the HUD list (drawn while the gauges are hidden).
//
// A row whose create is null is a tag the cockpit skips with its debug
// message, exactly like a tag the table does not hold.
#pragma once

#include <cstdint>

class Cockpit;
class Gauge;
class Iff;

struct GaugeFactoryEntry {
  uint32_t tag;
  bool readsOwnForm;
  bool alwaysUpdated;
  bool hud;
  Gauge* (*create)(Cockpit* cockpit, Iff& iff);
};

// The row of that tag with a create function, or null.
const GaugeFactoryEntry* findGaugeFactoryEntry(uint32_t tag);
// The whole table (23 rows, in tag order), for tests.
const GaugeFactoryEntry* gaugeFactoryEntries();
int32_t gaugeFactoryEntryCount();
// Tests: rows looked up before the table (null: none); a row of the
// override with a null create hides the table's row of that tag.
void setGaugeFactoryOverrideForTests(const GaugeFactoryEntry* entries, int32_t count);
