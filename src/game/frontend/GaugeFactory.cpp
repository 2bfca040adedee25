/*
 * Maps the four-letter tag of a gauge in a cockpit file to the row that can build it. Lookup goes
 * through a replaceable override table first and the built-in table second, and hands back the
 * row, leaving the caller to run its create function. Some classes serve several tags: the
 * indicator light has three rows and the speed gauge two, told apart by the kind passed to the
 * constructor. In the rows written as lambdas, the first flag is true exactly where the gauge also
 * receives the reader. The override table is module state and stays in force until it is set
 * again.
 */
#include "game/frontend/GaugeFactory.h"

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "game/frontend/Gauge.h"

// Each gauge's header goes here, one line per gauge class.
#include "game/frontend/CockpitTargetGauge.h"
#include "game/frontend/CockpitRadar.h"
#include "game/frontend/CockpitNavPointer.h"
#include "game/frontend/CockpitOutgoingComm.h"
#include "game/frontend/CockpitTarget.h"
#include "game/frontend/CockpitDamageGauge.h"
#include "game/frontend/CockpitDamageView.h"
#include "game/frontend/CCockpitMissionTimer.h"
#include "game/frontend/CockpitAfterburnerGauge.h"
#include "game/frontend/CockpitBackground.h"
#include "game/frontend/CockpitGenericGauge.h"
#include "game/frontend/CockpitGunPower.h"
#include "game/frontend/CockpitIncomingComm.h"
#include "game/frontend/CockpitGunSelect.h"
#include "game/frontend/CockpitIndicatorLight.h"
#include "game/frontend/CockpitMissileSelect.h"
#include "game/frontend/CockpitPowerGauge.h"
#include "game/frontend/CockpitReticle.h"
#include "game/frontend/CockpitShieldConfigGauge.h"
#include "game/frontend/CockpitSpeedGauge.h"

namespace {

// One row per tag. A create function is a captureless lambda, e.g.
//   [](Cockpit* cockpit, Iff& iff) -> Gauge* { ... return gauge; }
// (an "own" gauge enters and leaves its FORM; a "common" one only constructs).
const GaugeFactoryEntry kEntries[] = {
    {iffTag("AFBN"), true, false, false,  // CockpitAfterburnerGauge
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitAfterburnerGauge(cockpit, iff); }},
    {iffTag("AUTO"), true, false, false,  // CockpitIndicatorLight, kind 1
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitIndicatorLight(cockpit, CockpitIndicatorLight::kAutopilot, iff); }},
    {iffTag("BACK"), true, false, false,  // CockpitBackground
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitBackground(cockpit, iff); }},
    {iffTag("CURS"), true, false, false,  // CockpitSpeedGauge, speed type 1
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitSpeedGauge(cockpit, CockpitSpeedGauge::kCurrentSpeed, iff); }},
    {iffTag("DAMG"), false, false, false,
     [](Cockpit* cockpit, Iff&) -> Gauge* { return new (MM_HERE) CockpitDamageGauge(cockpit); }},
    {iffTag("DAMV"), true, false, false,
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitDamageView(cockpit, iff); }},
    {iffTag("EJCT"), true, false, true,  // CockpitIndicatorLight, kind 4
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitIndicatorLight(cockpit, CockpitIndicatorLight::kEject, iff); }},
    {iffTag("GENG"), false, false, false,  // CockpitGenericGauge
     [](Cockpit* cockpit, Iff&) -> Gauge* { return new (MM_HERE) CockpitGenericGauge(cockpit); }},
    {iffTag("GNSI"), true, false, false,  // CockpitGunSelect
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitGunSelect(cockpit, iff); }},
    {iffTag("GUNP"), true, false, false,  // CockpitGunPower
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitGunPower(cockpit, iff); }},
    {iffTag("ICOM"), true, true, false,  // CockpitIncomingComm
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitIncomingComm(cockpit, iff); }},
    {iffTag("LOCK"), true, true, true,  // CockpitIndicatorLight, kind 2
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitIndicatorLight(cockpit, CockpitIndicatorLight::kMissileLock, iff); }},
    {iffTag("MSSI"), true, false, false,  // CockpitMissileSelect
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitMissileSelect(cockpit, iff); }},
    {iffTag("MTMR"), true, false, false,  // CCockpitMissionTimer
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CCockpitMissionTimer(cockpit, iff); }},
    {iffTag("NAVP"), false, false, false, &CockpitNavPointer::create},  // CockpitNavPointer
    {iffTag("OCOM"), false, true, false,  // CockpitOutgoingComm
     [](Cockpit* cockpit, Iff&) -> Gauge* { return new (MM_HERE) CockpitOutgoingComm(cockpit); }},
    {iffTag("PWRD"), true, false, false,  // CockpitPowerGauge
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitPowerGauge(cockpit, iff); }},
    {iffTag("RADA"), true, false, true, &CockpitRadar::create},  // CockpitRadar
    {iffTag("RTCL"), false, false, true,  // CockpitReticle
     [](Cockpit* cockpit, Iff&) -> Gauge* { return new (MM_HERE) CockpitReticle(cockpit); }},
    {iffTag("SCFG"), false, false, false,  // CockpitShieldConfigGauge
     [](Cockpit* cockpit, Iff&) -> Gauge* { return new (MM_HERE) CockpitShieldConfigGauge(cockpit); }},
    {iffTag("SETS"), true, false, false,  // CockpitSpeedGauge, speed type 2
     [](Cockpit* cockpit, Iff& iff) -> Gauge* { return new (MM_HERE) CockpitSpeedGauge(cockpit, CockpitSpeedGauge::kSetSpeed, iff); }},
    {iffTag("TARG"), true, false, false, &CockpitTarget::create},  // CockpitTarget
    {iffTag("TARO"), true, true, true, &CockpitTargetGauge::create},  // CockpitTargetGauge
};

// Derived from the array itself, so loops and callers follow the table when a row is added or
// removed.
constexpr int32_t kEntryCount = int32_t(sizeof kEntries / sizeof kEntries[0]);
// Stops the build when a row is lost or added without this number being changed too. The 23 rows
// cover 20 classes, since three tags share one class and two share another.
static_assert(kEntryCount == 23);

// Borrowed from the caller, never freed here. While it is null the count is 0, so lookup does not
// touch it.
const GaugeFactoryEntry* overrideEntries = nullptr;
int32_t overrideCount = 0;

}  // namespace

// Only the pointer is kept, so the array must outlive its use here, including any row a lookup has
// returned. Passing null restores the built-in table alone.
void setGaugeFactoryOverrideForTests(const GaugeFactoryEntry* entries, int32_t count) {
  overrideEntries = entries;
  // The count is forced to 0 for a null table, whatever was passed, because the lookup loop tests
  // the count and not the pointer.
  overrideCount = entries != nullptr ? count : 0;
}

// Returns a row whose create function can be called, or null for an unknown tag, so the caller
// need not test create again. The search is linear and the first match wins; the alphabetical
// order of the built-in rows is not relied on.
const GaugeFactoryEntry* findGaugeFactoryEntry(uint32_t tag) {
  for (int32_t i = 0; i < overrideCount; ++i) {
    const GaugeFactoryEntry& entry = overrideEntries[i];
    // A match here ends the search even when its create is null. An override row for RADA without
    // a create function therefore hides the built-in radar, and the lookup gives null instead of
    // falling through.
    if (entry.tag == tag) return entry.create != nullptr ? &entry : nullptr;
  }
  for (const GaugeFactoryEntry& entry : kEntries) {
    // The same test lets a built-in row name a tag that has no gauge to build: it would be
    // reported like an unknown one.
    if (entry.tag == tag) return entry.create != nullptr ? &entry : nullptr;
  }
  return nullptr;
}

// Gives the built-in rows only, so an override does not show here. Use it together with
// gaugeFactoryEntryCount, as the table has no end marker.
const GaugeFactoryEntry* gaugeFactoryEntries() { return kEntries; }

int32_t gaugeFactoryEntryCount() { return kEntryCount; }
