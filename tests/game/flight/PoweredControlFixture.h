// A flight test of powered controls: ship files with engines (the ship
// fixture), a scripted powered control that runs as the concrete controls
// do (the script's turn, then the powered step) and records the words it is
// handed, numbered objects that scripts can name, a pilot table from the
// data builder, and readers of the two message queues.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "databuild/PilotWriter.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/ShipFixture.h"
#include "game/frontend/Options.h"
#include "game/mission/PilotTable.h"

using Messages = std::vector<std::pair<int32_t, float>>;

// A powered control as the concrete controls run it: the script's turn,
// then the powered step. It records the words it is handed.
class ScriptedControl : public PoweredControl {
 public:
  void process() override {
    SpaceControl::process();
    PoweredControl::process();
  }
  bool doCmd(const CommandWord* word) override {
    words.push_back(*word);
    return PoweredControl::doCmd(word);
  }
  int presentations(uint32_t word) const {
    int n = 0;
    for (uint32_t w : words) n += w == word ? 1 : 0;
    return n;
  }
  std::vector<uint32_t> words;
};

class PoweredControlFixture : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    writeHull();
    savedOptions = Options::applied;
  }
  void TearDown() override {
    Options::applied = savedOptions;
    PilotTable::free();
    PoweredControl::setDockingPointsHook(nullptr);
    ShipFixture::TearDown();
  }

  // A ship of the source at a place in world list 0 under a scripted
  // control on the function (none: the idle script).
  Ship* flyer(const char* function, databuild::ShipSource source = fighterSource(), Vector position = Vector::zero,
              const char* name = "flyer") {
    const std::string file = "flyer" + std::to_string(files++);
    writeShip(file, source);
    auto* ship = new (MM_HERE) Ship(file.c_str(), nullptr);
    place(ship, name, 1, position);
    control = new (MM_HERE) ScriptedControl;
    ship->setControl(control);
    if (function == nullptr) {
      if (resolver->missionCode == nullptr) missionCode(kIdleScript);
      function = "Idle";
    }
    control->getProgram()->start(this->function(function));
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }
  // A numbered object that scripts can name.
  SpaceObject* numbered(int32_t number, Vector position, int32_t kind = OBJECT_SHIP) {
    SpaceObject* object = makeObject("mark", kind, 12, position);
    object->objectNumber = number;
    EXPECT_TRUE(ObjectRegistry::addAny(object));
    EXPECT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
    attachIdle(object);
    return object;
  }
  // What the ship's systems read in the last step (the first queue).
  Messages seen() {
    Messages out;
    ControlMessageQueue& queue = control->getFirstQueue();
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      float value = 0.0f;
      queue.get(&id, &value, nullptr);
      out.emplace_back(id, value);
    }
    return out;
  }
  static std::vector<float> valuesOf(const Messages& messages, int32_t id) {
    std::vector<float> out;
    for (const auto& [i, v] : messages) {
      if (i == id) out.push_back(v);
    }
    return out;
  }
  // Messages posted to the second queue since the last drain.
  Messages drain() {
    Messages out;
    ControlMessageQueue& queue = control->getSecondQueue();
    for (queue.rewind(); !queue.atEnd(); queue.next()) {
      int32_t id = 0;
      float value = 0.0f;
      queue.get(&id, &value, nullptr);
      out.emplace_back(id, value);
    }
    queue.mark();
    queue.consume();
    return out;
  }
  void loadPilots(const databuild::PilotsSource& source) {
    pilotBytes = databuild::pilotsFile(source);
    Iff file;
    file.setBuffer(false, pilotBytes.data(), int32_t(pilotBytes.size()));
    ASSERT_TRUE(PilotTable::load(file));
  }

  ScriptedControl* control = nullptr;
  int files = 0;
  OptionSettings savedOptions{};
  std::vector<uint8_t> pilotBytes;
};
