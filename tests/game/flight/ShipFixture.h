// A flight test with ship files: the flight fixture plus the data-file layer
// over a directory of the test's own, the hardpoint hooks, and recording
// ship and flight hooks (hit sounds, cockpit flashes, explosions and
// effects). Ships, appearances, cones and the ship table are written with
// the data builder; a test ship flies under scripted input through
// InputControl, which posts its messages into the control's first queue
// during the world step, as the player's control does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/MaterialWriter.h"
#include "databuild/ShipWriter.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/PerThreadData.h"
#include "game/flight/Engines.h"
#include "game/flight/FlightFixture.h"
#include "game/flight/HardpointList.h"
#include "game/flight/PowerPlant.h"
#include "game/flight/ShieldSystem.h"
#include "game/flight/Armor.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"
#include "support/TempDir.h"
#include "databuild/FileBytes.h"

// Posts its messages during the world step: `once` in the next step only,
// `every` in every step.
class InputControl : public SpaceControl {
 public:
  struct Message {
    int32_t id;
    float value;
  };
  void process() override {
    for (const Message& m : once) getFirstQueue().event(m.id, m.value, intptr_t(0));
    once.clear();
    for (const Message& m : every) getFirstQueue().event(m.id, m.value, intptr_t(0));
  }
  std::vector<Message> once;
  std::vector<Message> every;
};

// What the hooks saw, in order.
struct HookLog {
  std::vector<int32_t> sounds;
  std::vector<std::string> flashes;  // "r g b a seconds"
  std::vector<int32_t> explosions;
  std::vector<int32_t> effects;
  std::vector<std::string> plaque;
  Object* player = nullptr;
};
inline HookLog* hookLog = nullptr;

class ShipFixture : public FlightFixture {
 protected:
  static constexpr uint32_t kGrey = databuild::colorMaterialId(150, 150, 160);
  static constexpr uint32_t kFlame = databuild::colorMaterialId(255, 160, 40);

  void SetUp() override {
    FlightFixture::SetUp();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(temp.path().string().c_str(), 0);
    HardpointList::installHooks();
    ShipHooks::reset();
    hookLog = &log;
    ShipHooks::Services& ship = ShipHooks::services();
    ship.playHitSound = [](int32_t sample, Object*) { hookLog->sounds.push_back(sample); };
    ship.cockpitFlash = [](int32_t r, int32_t g, int32_t b, int32_t a, float seconds) {
      char text[64];
      std::snprintf(text, sizeof text, "%d %d %d %d %.2f", r, g, b, a, double(seconds));
      hookLog->flashes.push_back(text);
    };
    ship.plaqueMessage = [](const char* speaker, int32_t number, float) {
      hookLog->plaque.push_back(std::string(speaker) + " " + std::to_string(number));
    };
    FlightHooks::Services& flight = FlightHooks::services();
    flight.createExplosion = [](int32_t type, SpaceObject*) -> Object* {
      hookLog->explosions.push_back(type);
      return nullptr;
    };
    flight.createEffect = [](int32_t kind, Object*) -> Object* {
      hookLog->effects.push_back(kind);
      return nullptr;
    };
    flight.playerShip = []() { return hookLog->player; };
    writePicture(Ship::kPictureBase + 0);
    writePicture(Ship::kPictureBase + 3);
  }
  void TearDown() override {
    ShipHooks::reset();
    FlightFixture::TearDown();
    hookLog = nullptr;
    ExitChain::exit();
  }

  void writeFile(std::string path, const std::vector<uint8_t>& bytes) {
    std::replace(path.begin(), path.end(), '\\', '/');
    std::filesystem::create_directories((temp.path() / path).parent_path());
    databuild::writeFileBytes((temp.path() / path).string(), bytes);
  }
  void writePicture(uint32_t id) {
    databuild::AlphaMaterialSource picture;
    picture.width = 2;
    picture.height = 2;
    picture.red = 200;
    picture.alpha = {0, 0, 0, 0};
    writeFile(databuild::materialPath(id), databuild::alphaMaterialFile(picture));
  }
  void writeAppearance(const std::string& name, const databuild::AppearanceSource& source) {
    writeFile(databuild::appearancePath(name), databuild::appearanceFile(source));
  }
  void writeShip(const std::string& name, const databuild::ShipSource& source) {
    writeFile(databuild::shipPath(name), databuild::shipFile(source));
  }
  void writeCone(const std::string& name, const databuild::ConeFileSource& cone) {
    writeFile(databuild::appearancePath(name), databuild::coneFile(cone));
  }

  // A hull with the hardpoints the test ships use, its collision sphere of
  // radius about 5.
  void writeHull(const std::string& name = "hull") {
    databuild::AppearanceSource hull;
    hull.kind = databuild::AppearanceSource::Kind::kDetail;
    hull.children = {databuild::AppearanceSource::meshOf(databuild::boxMesh(name + "_box", {3, 2, 5}, kGrey))};
    hull.ranges = {5000.0f};
    using databuild::HardpointSource;
    hull.hardpoints = std::vector<HardpointSource>{
        HardpointSource::at("pod_left", {-4, 0, -3}), HardpointSource::at("pod_right", {4, 0, -3}),
        HardpointSource::at("booster", {0, -2, -4}),  HardpointSource::at("arm1", {-3, 1, 0}),
        HardpointSource::at("arm2", {3, 1, 0}),       HardpointSource::at("arm3", {-3, -1, 0}),
        HardpointSource::at("arm4", {3, -1, 0}),      HardpointSource::at("dish", {0, 2, 0})};
    writeAppearance(name, hull);
    writeAppearance("pod", databuild::AppearanceSource::meshOf(databuild::boxMesh("pod", {1, 1, 2}, kGrey)));
    writeAppearance("strut", databuild::AppearanceSource::meshOf(databuild::boxMesh("strut", {0.5f, 0.2f, 2}, kGrey)));
    writeCone("flame", databuild::exhaustCone(0.8f, 1.0f, 4.0f, 6, {kFlame}));
  }

  // The engines of the test fighter: full-power speed 300 (30 after the
  // distance factor), 200 at a third, 100 at none; acceleration 100,
  // afterburner 600 at 200, 2 s of fuel, pitch 90, yaw 60, roll 120
  // degrees per second, 360 degrees per second squared.
  static databuild::EngineSource fighterEngines() {
    databuild::EngineSource engines;
    engines.system.values = {100.0f, 0.0f, 300.0f, 300.0f, 200.0f, 100.0f};
    engines.engine = {100.0f, 600.0f, 200.0f, 2.0f, 90.0f, 60.0f, 120.0f, 360.0f};
    return engines;
  }
  static databuild::SystemSource enginesSystem(const databuild::EngineSource& engines) {
    databuild::SystemSource system;
    system.kind = databuild::SystemSource::Kind::kEngines;
    system.engines = engines;
    return system;
  }
  static databuild::SystemSource shieldSystem(float front, float rear, const std::string& effect = "NULL") {
    databuild::SystemSource system;
    system.kind = databuild::SystemSource::Kind::kShields;
    system.shields.system.values = {100.0f, 0.0f, 50.0f, 40.0f, 20.0f, 0.0f};
    system.shields.front = front;
    system.shields.rear = rear;
    system.shields.effect = effect;
    system.shields.size = 1.0f;
    return system;
  }
  static databuild::SystemSource otherSystem(databuild::SystemSource::Kind kind) {
    databuild::SystemSource system;
    system.kind = kind;
    return system;
  }
  static databuild::ShipSource fighterSource() {
    databuild::ShipSource ship;
    ship.appearance = "hull";
    ship.mass = 10.0f;
    ship.hitPoints = 100.0f;
    ship.maneuvers[0] = {"Loop", "Spiral"};
    ship.systems = {enginesSystem(fighterEngines())};
    return ship;
  }

  // A ship of the file, named, in world list 0 with an input control.
  Ship* launch(const std::string& file, const char* name = "ship") {
    auto* ship = new (MM_HERE) Ship(file.c_str(), nullptr);
    ship->setName(name);
    input = new (MM_HERE) InputControl;
    ship->setControl(input);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }
  static float forwardSpeed(const Ship* ship) {
    const Xform& w = ship->getWorld();
    const Vector& v = ship->getVelocity();
    return v.x * w.m[2] + v.y * w.m[6] + v.z * w.m[10];
  }

  // The Iff standing inside the first form of the root (root's own form
  // type "TEST").
  Iff& enterFirst(const databuild::IffForm& root) {
    bytes = root.bytes();
    iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
    iff.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter);
    iff.enterForm();
    return iff;
  }

  testsupport::TempDir temp{"ships"};
  std::vector<uint8_t> bytes;
  Iff iff;
  HookLog log;
  InputControl* input = nullptr;
};
