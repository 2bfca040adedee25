/*
 * Describes the demo's mission sector as a list of objects and writes it, with a small tuning
 * file, into the archive. ship(), sphere() and skyBody() each start from sectorObject() and add
 * the properties their kind shares; demoSector() places the results and adds what is special to
 * one object. Objects refer to each other by name, as a wing does to its leader, so renaming one
 * means changing its followers too. Some steps depend on the object or property added last.
 */
#include "databuild/DemoSector.h"

#include "databuild/IffWriter.h"
#include "databuild/PropertyWriter.h"

namespace databuild {

namespace {

namespace key = property;

// Sector object kinds.
constexpr int32_t kLight = 3;
constexpr int32_t kControlPoint = 5;
constexpr int32_t kPlayer = 19;
constexpr int32_t kFighter = 20;
constexpr int32_t kSphere = 21;
constexpr int32_t kBelt = 23;
constexpr int32_t kHeavenlyBody = 24;
constexpr int32_t kCapitalShip = 26;
constexpr int32_t kPlanetoid = 27;

// Light types (PROP_TypeLight) and the yellow lens flare.
constexpr int32_t kAmbientLight = 1;
constexpr int32_t kDirectionalLight = 2;
constexpr int32_t kNoLight = 0;
constexpr int32_t kYellowFlare = 5;

constexpr int32_t kHalfTurn = 180;  // degrees: facing -z
constexpr int32_t kCarrierPilot = 6;

// The yaw is in degrees and the other two angles stay 0. A yaw of 0 faces +z, so the hostiles, far
// out on -z, look toward the player, who is turned by kHalfTurn to face them.
SectorObject ship(const char* type, const char* name, float x, float y, float z, int32_t kind, const char* program,
                  int32_t pilot, int32_t yaw) {
  SectorObject object = sectorObject(type, name, x, y, z, kind);
  object.name(key::kMainProgram, program).i32(key::kPilotName, {pilot}).i32(key::kOrientation, {yaw, 0, 0});
  return object;
}

// A nav sphere; its label is a string of the "Spaceflight" section.
SectorObject sphere(const char* name, float x, float y, float z, int32_t number, int32_t radius, int32_t label,
                    const char* program = "SectorNav") {
  // The number and the radius share one property with two fixed values, so their order in the list
  // matters.
  SectorObject object = sectorObject("", name, x, y, z, kSphere);
  object.name(key::kMainProgram, program).i32(key::kNavPoint, {number, 0, radius, 600}).i32(key::kDescNav, {label});
  return object;
}

// The light type has to stay the last property added: demoSector() takes it off again for the sun.
SectorObject skyBody(const char* name, float x, float y, float z, int32_t element) {
  SectorObject object = sectorObject("", name, x, y, z, kHeavenlyBody);
  object.i32(key::kSkyObject, {element}).i32(key::kTypeLight, {kNoLight});
  return object;
}

}  // namespace

SectorSource demoSector() {
  SectorSource sector;
  std::vector<SectorObject>& objects = sector.objects;
  // The player off the launch carrier's stern, facing the hostiles, and his
  // wingman in a vee.
  objects.push_back(ship("escort", "player", 0, 40, -500, kPlayer, "SectorPlayer", kDemoPlayerPilot, kHalfTurn));
  objects.push_back(ship("escort", "wingman", -30, 40, -470, kFighter, "SectorWingman", 5, kHalfTurn));
  // back() is the wingman just added, so this must follow his push_back directly.
  objects.back().text(key::kWing, "player");
  const struct {
    const char* name;
    const char* leader;
    float at[3];
    int32_t pilot;
  } hostiles[] = {{"bandit1", nullptr, {300, 0, -2400}, 9},
                  {"bandit2", "bandit1", {330, 0, -2430}, 2},
                  {"bandit3", nullptr, {-350, 120, -2800}, 4},
                  {"bandit4", "bandit3", {-320, 120, -2830}, 11}};
  // A hostile with a leader flies in its wing; nullptr marks a leader, which gets no wing
  // property. Each follower starts 30 to the side of its leader and 30 behind, as bandit2 at 330,
  // -2430 does to bandit1 at 300, -2400.
  for (const auto& h : hostiles) {
    objects.push_back(ship("bandit", h.name, h.at[0], h.at[1], h.at[2], kFighter, "SectorHostile", h.pilot, 0));
    if (h.leader != nullptr) objects.back().text(key::kWing, h.leader);
  }
  objects.push_back(ship("carrier", "carrier", 0, 0, 0, kCapitalShip, "SectorFriend", kCarrierPilot, 0));
  objects.push_back(
      ship("carrier", "landing", 6000, 0, 14000, kCapitalShip, "SectorFriend", kCarrierPilot, kHalfTurn));

  // The belt behind the launch carrier (the carrier page's belt).
  objects.push_back(sectorObject("", "belt", -1500, 0, 250, kBelt).i32(key::kFieldInfo, {0, 600, 0x2323, 200, 0, 0, 0}));
  // The control points carry the belt's own name and are numbered 1 and 2, from its middle to its
  // far end at x = 1500.
  objects.push_back(sectorObject("", "belt", 0, 100, 350, kControlPoint).i32(key::kControlPoint, {0, 1}));
  objects.push_back(sectorObject("", "belt", 1500, 0, 250, kControlPoint).i32(key::kControlPoint, {0, 2}));

  // Each sphere is centred on a carrier. All four hostiles start inside the first, the farthest
  // about 2850 from its centre against a radius of 4000. The centres lie about 15200 apart, more
  // than 4000 + 3000, so the spheres do not overlap.
  objects.push_back(sphere("nav1", 0, 0, 0, 1, 4000, 296));
  objects.push_back(sphere("nav2", 6000, 0, 14000, 2, 3000, 297, "SectorNavSpawn"));

  // The sky: planet and moon elements, the sun with its light and flare,
  // a dim ambient light and a planetoid.
  objects.push_back(skyBody("planet", 275, 125, -400, 1));
  objects.push_back(skyBody("moon", 315, 245, -574, 2));
  SectorObject sun = skyBody("sun", -1050, 450, 975, 3);
  // Removes the kNoLight entry that skyBody() added last, so that the sun has a single light type,
  // the directional one set next.
  sun.properties.pop_back();
  sun.i32(key::kTypeLight, {kDirectionalLight})
      .f32(key::kIntensity, {0.95f, 0.9f, 0.8f})
      .i32(key::kLensFlare, {kYellowFlare});
  objects.push_back(sun);
  objects.push_back(sectorObject("", "ambient", 0, 0, 0, kLight)
                        .i32(key::kTypeLight, {kAmbientLight})
                        .f32(key::kIntensity, {0.4f, 0.4f, 0.45f}));
  objects.push_back(sectorObject("", "rock", -6000, -1500, 9000, kPlanetoid)
                        .i32(key::kPlanetAppearance, {0})
                        .i32(key::kRadius, {4}));
  return sector;
}

std::vector<uint8_t> demoSectorFile() { return sectorFile(demoSector()); }

// The chunk holds three floats in a fixed order; the third is 1 whatever the caller passes. The
// demo's own file has 1 for both scales.
std::vector<uint8_t> playerTuningFile(float hullScale, float armourScale) {
  IffForm tuning("PLYR");
  tuning.chunk("DATA").f32(hullScale).f32(armourScale).f32(1.0f);
  return tuning.bytes();
}

void addDemoSector(TreWriter& archive) {
  archive.add(std::string("mission\\") + kDemoSectorName, demoSectorFile());
  archive.add("game\\plyrtune.iff", playerTuningFile(1.0f, 1.0f));
}

}  // namespace databuild
